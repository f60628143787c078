#include "platform/raster/page_surface.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/fonts/code_page_1252.h"
#include "platform/gdi.h"

namespace platform::raster {

namespace {

void setColor(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, win16::GetRValue(color) / 255.0,
                       win16::GetGValue(color) / 255.0, win16::GetBValue(color) / 255.0);
}

// A byte's character as UTF-8, so that vector output keeps the text; bytes
// without a character keep their place as U+FFFD.
void appendUtf8(std::string& out, std::uint8_t byte) {
  const char32_t c = windows1252Char(byte).value_or(u'\uFFFD');
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

PageSurface::PageSurface(ClientSize size, COLORREF background)
    : size_{std::max<std::int16_t>(size.width, 0),
            std::max<std::int16_t>(size.height, 0)} {
  fillSolid(0, 0, size_.width, size_.height, background);
}

void PageSurface::fillSolid(double x, double y, double width, double height,
                            COLORREF color) {
  if (width <= 0 || height <= 0) return;
  // A fill of the whole page hides everything drawn before it, so the list
  // starts over: a page drawn again and again (every page of a document in
  // turn) stays one page of drawing.
  if (x <= 0 && y <= 0 && x + width >= size_.width && y + height >= size_.height) {
    operations_.clear();
  }
  operations_.emplace_back(Fill{x, y, width, height, color});
}

void PageSurface::fillRect(const RECT& rect, COLORREF color) {
  fillSolid(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, color);
}

void PageSurface::drawText(const CairoFace& face, bool underline, bool strikeOut,
                           const TextDraw& text) {
  const FaceMetrics& m = face.metrics();
  if (text.mode == BackgroundMode::Opaque && text.extent.width > 0) {
    fillSolid(text.x, text.y, text.extent.width, text.extent.height, text.backColor);
  }
  const std::int64_t baseline = std::int64_t{text.y} + m.ascent;

  // Only the glyphs that can touch the page go into the run; a run may be
  // far longer than any window is wide.
  Glyphs run;
  const std::int64_t right = size_.width;
  std::int64_t x = text.x;
  for (std::uint8_t b : text.bytes) {
    const int advance = m.advances[b];
    if (x >= right + m.pixelSize) break;
    if (x + advance + m.pixelSize >= 0) {
      run.glyphs.push_back(cairo_glyph_t{m.glyphs[b], static_cast<double>(x),
                                         static_cast<double>(baseline)});
      const std::size_t before = run.utf8.size();
      appendUtf8(run.utf8, b);
      run.clusters.push_back(
          cairo_text_cluster_t{static_cast<int>(run.utf8.size() - before), 1});
    }
    x += advance;
  }
  if (!run.glyphs.empty() && face.scaledFont() != nullptr) {
    run.font = std::shared_ptr<cairo_scaled_font_t>(
        cairo_scaled_font_reference(face.scaledFont()), cairo_scaled_font_destroy);
    run.color = text.textColor;
    operations_.emplace_back(std::move(run));
  }
  if (underline) {
    fillSolid(text.x, static_cast<double>(baseline + m.underlineOffset),
              text.extent.width, m.underlineThickness, text.textColor);
  }
  if (strikeOut) {
    fillSolid(text.x, static_cast<double>(baseline - m.strikeOutOffset),
              text.extent.width, m.strikeOutThickness, text.textColor);
  }
}

void PageSurface::drawLine(const LineDraw& line) {
  if (line.width > 0) operations_.emplace_back(Line{line});
}

void PageSurface::replay(cairo_t* cr) const {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size_.width, size_.height);
  cairo_clip(cr);
  // Fills and rules cover whole pixels, as the original platform's did;
  // only glyphs are smoothed, by their font's options.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (const Operation& operation : operations_) {
    if (const auto* fill = std::get_if<Fill>(&operation)) {
      setColor(cr, fill->color);
      cairo_rectangle(cr, fill->x, fill->y, fill->width, fill->height);
      cairo_fill(cr);
    } else if (const auto* run = std::get_if<Glyphs>(&operation)) {
      cairo_set_scaled_font(cr, run->font.get());
      setColor(cr, run->color);
      cairo_show_text_glyphs(cr, run->utf8.data(), static_cast<int>(run->utf8.size()),
                             run->glyphs.data(), static_cast<int>(run->glyphs.size()),
                             run->clusters.data(), static_cast<int>(run->clusters.size()),
                             cairo_text_cluster_flags_t{});
    } else if (const auto* rule = std::get_if<Line>(&operation)) {
      // Wide pens of the original platform had round ends; a one-pixel line
      // leaves out its end point. Pixel centres lie on the half pixel.
      const LineDraw& l = rule->line;
      const double offset = l.width % 2 == 1 ? 0.5 : 0.0;
      setColor(cr, l.color);
      cairo_set_line_width(cr, l.width);
      cairo_set_line_cap(cr, l.width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_move_to(cr, l.x1 + offset, l.y1 + offset);
      cairo_line_to(cr, l.x2 + offset, l.y2 + offset);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace platform::raster
