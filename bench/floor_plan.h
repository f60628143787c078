// What the floor program draws: one page as fills, glyph runs with every
// glyph's position already worked out, and rules, with the font files and
// sizes that draw the runs. It is made from a page's drawing trace before
// any timing starts, so that the floor does nothing but open the fonts,
// draw and encode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yox::bench {

struct PlannedFace {
  std::string path;
  int index = 0;      // the face within its file
  int pixelSize = 0;  // the em in pixels
};

struct PlannedGlyph {
  std::uint32_t id = 0;
  int x = 0;
  // The document's byte that the glyph draws, for a floor that draws by
  // character (a page in the browser); not part of the plan's text.
  std::uint8_t byte = 0;
};

// In drawing order, each of one kind: a fill (x, y, width, height), a glyph
// run on one baseline (y), or a rule from (x, y) to (x2, y2).
struct PlannedOperation {
  enum class Kind : std::uint8_t { Fill, Glyphs, Rule };
  Kind kind = Kind::Fill;
  int x = 0, y = 0, width = 0, height = 0;
  int x2 = 0, y2 = 0, lineWidth = 0;
  int face = 0;             // the index into FloorPlan::faces of a glyph run
  std::uint32_t color = 0;  // a COLORREF: 0x00BBGGRR
  std::vector<PlannedGlyph> glyphs;
};

struct FloorPlan {
  int width = 0, height = 0;
  std::vector<PlannedFace> faces;
  std::vector<PlannedOperation> operations;
};

// The window's background (a COLORREF), which a plan's first fill covers
// the page with.
constexpr std::uint32_t kWindowBackground = 0xFFFFFF;

// A plan as text, one line per face and per operation, and back; reading
// throws std::runtime_error on text it cannot read. The plans of several
// pages are their texts one after another, each beginning with its "page"
// line.
std::string writeFloorPlan(const FloorPlan& plan);
FloorPlan readFloorPlan(std::string_view text);
std::vector<FloorPlan> readFloorPlans(std::string_view text);

}  // namespace yox::bench
