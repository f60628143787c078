// A window's page: what its device context drew, kept as a list of drawing
// operations in the window's own pixels, so that one page can be written at
// any scale and as pixels or as vectors, text staying text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host.h"
#include "platform/raster/glyph_strike.h"
#include "platform/raster/page_image.h"
#include "platform/raster/raster_face.h"

namespace platform::raster {

class PageSurface {
 public:
  struct Fill {
    double x, y, width, height;
    COLORREF color;
  };
  struct Glyph {
    std::uint32_t id;
    std::int32_t x;             // of the glyph's origin
    std::uint8_t clusterBytes;  // of its character in the run's UTF-8 text
  };
  // One run on one baseline: its glyphs and their characters (for the
  // vector formats, each glyph one cluster) are a stretch of the page's
  // glyphs() and text(), so that a run costs no allocation of its own.
  struct Glyphs {
    std::shared_ptr<const RasterFace::Realised> face;
    double baseline;
    std::uint32_t firstGlyph, glyphCount;
    std::uint32_t firstByte, byteCount;
    COLORREF color;
    // Where the run leaves room after the run before it on its line (a
    // tab), an invisible space there, so that vector text keeps the two
    // apart; its cluster's character is a space.
    std::optional<Glyph> gapBefore;
  };
  struct Line {
    LineDraw line;
  };
  using Operation = std::variant<Fill, Glyphs, Line>;
  // A line of text: the runs drawn with one top edge, from the operation
  // that starts its first run.
  struct TextLine {
    std::size_t firstOperation;
    std::int32_t top, bottom;
    std::int64_t right;  // where its last run ends
    int headingLevel;    // of its first run: 1 to 6, or 0 for body text
  };

  PageSurface(ClientSize size, COLORREF background);

  ClientSize size() const { return size_; }
  const std::vector<Operation>& operations() const { return operations_; }
  std::span<const Glyph> glyphsOf(const Glyphs& run) const {
    return std::span(glyphs_).subspan(run.firstGlyph, run.glyphCount);
  }
  std::string_view textOf(const Glyphs& run) const {
    return std::string_view(text_).substr(run.firstByte, run.byteCount);
  }
  // The lines of text in drawing order.
  const std::vector<TextLine>& lines() const { return lines_; }

  void fillRect(const RECT& rect, COLORREF color);
  // One background fill for the cells, one glyph run, and the lines of
  // underline and strike-out. `headingLevel` is the level (1 to 6) of text
  // drawn in a heading's look, 0 for body text.
  void drawText(const RasterFace& face, bool underline, bool strikeOut, int headingLevel,
                const TextDraw& text);
  void drawLine(const LineDraw& line);

  // Draws the page so far into `image`, with glyphs of `strikes`.
  void draw(PageImage& image, GlyphStrikes& strikes) const;

 private:
  // True when the fill covered the whole page and so started it over.
  bool fillSolid(double x, double y, double width, double height, COLORREF color);
  // Adds a run to its line, or starts a new line with it; true when the run
  // starts right of where the line's runs so far end.
  bool noteLine(std::size_t firstOperation, std::int32_t top, std::int32_t bottom,
                std::int64_t left, std::int64_t right, int headingLevel);

  ClientSize size_;
  std::vector<Operation> operations_;
  std::vector<Glyph> glyphs_;
  std::string text_;
  std::vector<TextLine> lines_;
};

}  // namespace platform::raster
