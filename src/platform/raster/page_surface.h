// A window's page: what its device context drew, kept as a list of drawing
// operations in the window's own pixels, so that one page can be written at
// any scale and as pixels or as vectors, text staying text.
#pragma once

#include <cairo.h>

#include <memory>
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

  void fillRect(const RECT& rect, COLORREF color);
  // One background fill for the cells, one glyph run, and the lines of
  // underline and strike-out.
  void drawText(const CairoFace& face, bool underline, bool strikeOut,
                const TextDraw& text);
  void drawLine(const LineDraw& line);

  // Draws the page so far onto `target`, whose user space is the page's
  // pixels.
  void replay(cairo_t* target) const;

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
  };
  struct Line {
    LineDraw line;
  };
  using Operation = std::variant<Fill, Glyphs, Line>;

  void fillSolid(double x, double y, double width, double height, COLORREF color);

  ClientSize size_;
  std::vector<Operation> operations_;
};

}  // namespace platform::raster
