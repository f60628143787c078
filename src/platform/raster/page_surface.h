// A window's page: what its device context drew, kept as a list of drawing
// operations in the window's own pixels, so that one page can be written at
// any scale and as pixels or as vectors, text staying text.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/host.h"
#include "platform/raster/cairo_face.h"

namespace platform::raster {

class PageSurface {
 public:
  PageSurface(ClientSize size, COLORREF background);

  ClientSize size() const { return size_; }

  // What a vector page keeps of the page's build: nothing more than its
  // drawing, or every line of text as a structure element of its own.
  enum class Structure : std::uint8_t { Untagged, Tagged };

  void fillRect(const RECT& rect, COLORREF color);
  // One background fill for the cells, one glyph run, and the lines of
  // underline and strike-out. `headingLevel` is the level (1 to 6) of text
  // drawn in a heading's look, 0 for body text.
  void drawText(const CairoFace& face, bool underline, bool strikeOut, int headingLevel,
                const TextDraw& text);
  void drawLine(const LineDraw& line);

  // Draws the page so far onto `target`, whose user space is the page's
  // pixels, operation by operation.
  void replay(cairo_t* target) const;
  // The same page for a vector format, with what cannot be seen left out:
  // a background fill over nothing but the page's own background is not
  // drawn, and the runs of one font and colour on one line go out as one.
  // Tagged, each line of text is an element in drawing order: H1 to H6 for
  // a line whose first run is drawn in that level's look, P for others. Lines the page
  // does not show whole are left untagged, so that a reader meets a line cut by a page's
  // foot once, on the next page.
  void replayVectors(cairo_t* target, Structure structure) const;

 private:
  struct Fill {
    double x, y, width, height;
    COLORREF color;
  };
  struct Glyphs {
    std::shared_ptr<cairo_scaled_font_t> font;
    std::vector<cairo_glyph_t> glyphs;
    std::string utf8;  // the characters, one cluster per glyph
    std::vector<cairo_text_cluster_t> clusters;
    COLORREF color;
    // Where the run leaves room after the run before it on its line (a
    // tab), an invisible space there, so that vector text keeps the two
    // apart; its cluster's character is a space.
    std::optional<cairo_glyph_t> gapBefore;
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
    int headingLevel;
  };

  // True when the fill covered the whole page and so started it over.
  bool fillSolid(double x, double y, double width, double height, COLORREF color);
  // Adds a run to its line, or starts a new line with it; true when the run
  // starts right of where the line's runs so far end.
  bool noteLine(std::size_t firstOperation, std::int32_t top, std::int32_t bottom,
                std::int64_t left, std::int64_t right, int headingLevel);
  bool shownWhole(const TextLine& line) const;
  static void paint(cairo_t* cr, const Fill& fill);
  static void paint(cairo_t* cr, const Line& rule);

  ClientSize size_;
  std::vector<Operation> operations_;
  std::vector<TextLine> lines_;
};

}  // namespace platform::raster
