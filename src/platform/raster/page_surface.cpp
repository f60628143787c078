#include "platform/raster/page_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/fonts/code_page_1252.h"
#include "platform/gdi.h"

namespace platform::raster {

namespace {

void setColor(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, win16::GetRValue(color) / 255.0,
                       win16::GetGValue(color) / 255.0, win16::GetBValue(color) / 255.0);
}

// A rectangle of whole pixels, right and bottom edges outside it.
struct Box {
  std::int32_t left, top, right, bottom;
  bool meets(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
};

Box outerBox(double x, double y, double width, double height) {
  return Box{static_cast<std::int32_t>(std::floor(x)),
             static_cast<std::int32_t>(std::floor(y)),
             static_cast<std::int32_t>(std::ceil(x + width)),
             static_cast<std::int32_t>(std::ceil(y + height))};
}

// Where on a page something other than its background has been drawn, in
// bands of rows so that a question looks only at its neighbours.
class Ink {
 public:
  explicit Ink(ClientSize page)
      : height_(page.height), bands_(static_cast<std::size_t>(page.height / BAND + 1)) {}

  void add(const Box& box) {
    for (std::size_t band = first(box); band <= last(box); ++band)
      bands_[band].push_back(box);
  }

  bool meets(const Box& box) const {
    for (std::size_t band = first(box); band <= last(box); ++band) {
      for (const Box& inked : bands_[band]) {
        if (inked.meets(box)) return true;
      }
    }
    return false;
  }

 private:
  static constexpr std::int32_t BAND = 16;

  std::size_t bandOf(std::int32_t y) const {
    return static_cast<std::size_t>(std::clamp<std::int32_t>(y, 0, height_) / BAND);
  }
  std::size_t first(const Box& box) const { return bandOf(box.top); }
  std::size_t last(const Box& box) const { return bandOf(box.bottom - 1); }

  std::int32_t height_;
  std::vector<std::vector<Box>> bands_;
};

void showGlyphs(cairo_t* cr, cairo_scaled_font_t* font, COLORREF color,
                const std::vector<cairo_glyph_t>& glyphs, const std::string& utf8,
                const std::vector<cairo_text_cluster_t>& clusters) {
  cairo_set_scaled_font(cr, font);
  setColor(cr, color);
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                         static_cast<int>(glyphs.size()), clusters.data(),
                         static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
}

// Glyphs of one font and colour gathered from consecutive runs, to be shown
// with one call; the arrays are kept from one batch to the next.
class GlyphBatch {
 public:
  bool holds(cairo_scaled_font_t* font, COLORREF color) const {
    return glyphs_.empty() || (font == font_ && color == color_);
  }

  void add(cairo_scaled_font_t* font, COLORREF color,
           const std::optional<cairo_glyph_t>& gap,
           const std::vector<cairo_glyph_t>& glyphs, const std::string& utf8,
           const std::vector<cairo_text_cluster_t>& clusters) {
    font_ = font;
    color_ = color;
    if (gap) {
      glyphs_.push_back(*gap);
      utf8_ += ' ';
      clusters_.push_back(cairo_text_cluster_t{1, 1});
    }
    glyphs_.insert(glyphs_.end(), glyphs.begin(), glyphs.end());
    utf8_ += utf8;
    clusters_.insert(clusters_.end(), clusters.begin(), clusters.end());
  }

  void show(cairo_t* cr) {
    if (glyphs_.empty()) return;
    showGlyphs(cr, font_, color_, glyphs_, utf8_, clusters_);
    glyphs_.clear();
    utf8_.clear();
    clusters_.clear();
  }

 private:
  cairo_scaled_font_t* font_ = nullptr;
  COLORREF color_ = 0;
  std::vector<cairo_glyph_t> glyphs_;
  std::string utf8_;
  std::vector<cairo_text_cluster_t> clusters_;
};

constexpr const char* TAG_PARAGRAPH = "P";
constexpr const char* TAG_HEADINGS[] = {"H1", "H2", "H3", "H4", "H5", "H6"};

const char* tagOf(int headingLevel) {
  if (headingLevel < 1 || headingLevel > static_cast<int>(std::size(TAG_HEADINGS))) {
    return TAG_PARAGRAPH;
  }
  return TAG_HEADINGS[headingLevel - 1];
}

}  // namespace

PageSurface::PageSurface(ClientSize size, COLORREF background)
    : size_{std::max<std::int16_t>(size.width, 0),
            std::max<std::int16_t>(size.height, 0)} {
  fillSolid(0, 0, size_.width, size_.height, background);
}

bool PageSurface::fillSolid(double x, double y, double width, double height,
                            COLORREF color) {
  if (width <= 0 || height <= 0) return false;
  // A fill of the whole page hides everything drawn before it, so the list
  // starts over: a page drawn again and again (every page of a document in
  // turn) stays one page of drawing.
  const bool whole =
      x <= 0 && y <= 0 && x + width >= size_.width && y + height >= size_.height;
  if (whole) {
    operations_.clear();
    lines_.clear();
  }
  operations_.emplace_back(Fill{x, y, width, height, color});
  return whole;
}

void PageSurface::fillRect(const RECT& rect, COLORREF color) {
  fillSolid(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, color);
}

bool PageSurface::noteLine(std::size_t firstOperation, std::int32_t top,
                           std::int32_t bottom, std::int64_t left, std::int64_t right,
                           int headingLevel) {
  if (!lines_.empty() && lines_.back().top == top) {
    TextLine& line = lines_.back();
    const bool gap = left > line.right;
    line.bottom = std::max(line.bottom, bottom);
    line.right = std::max(line.right, right);
    return gap;
  }
  lines_.push_back(TextLine{firstOperation, top, bottom, right, headingLevel});
  return false;
}

void PageSurface::drawText(const CairoFace& face, bool underline, bool strikeOut,
                           int headingLevel, const TextDraw& text) {
  const FaceMetrics& m = face.metrics();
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
  const bool drawsGlyphs = !run.glyphs.empty() && face.scaledFont() != nullptr;
  std::size_t firstOperation = operations_.size();
  if (text.mode == BackgroundMode::Opaque && text.extent.width > 0 &&
      fillSolid(text.x, text.y, text.extent.width, text.extent.height, text.backColor)) {
    firstOperation = 0;
  }
  if (drawsGlyphs) {
    const std::int64_t before = lines_.empty() ? 0 : lines_.back().right;
    if (noteLine(firstOperation, text.y, text.y + text.extent.height, text.x,
                 std::int64_t{text.x} + text.extent.width, headingLevel)) {
      run.gapBefore = cairo_glyph_t{m.glyphs[' '], static_cast<double>(before),
                                    static_cast<double>(baseline)};
    }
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

// A line cut by the page's foot is shown whole on the page after it; only
// a first line taller than the page is never shown whole, and counts.
bool PageSurface::shownWhole(const TextLine& line) const {
  return line.top < size_.height && line.bottom > 0 &&
         (line.bottom <= size_.height || line.top <= 0);
}

void PageSurface::paint(cairo_t* cr, const Fill& fill) {
  setColor(cr, fill.color);
  cairo_rectangle(cr, fill.x, fill.y, fill.width, fill.height);
  cairo_fill(cr);
}

// Wide pens of the original platform had round ends; a one-pixel line
// leaves out its end point. Pixel centres lie on the half pixel.
void PageSurface::paint(cairo_t* cr, const Line& rule) {
  const LineDraw& l = rule.line;
  const double offset = l.width % 2 == 1 ? 0.5 : 0.0;
  setColor(cr, l.color);
  cairo_set_line_width(cr, l.width);
  cairo_set_line_cap(cr, l.width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, l.x1 + offset, l.y1 + offset);
  cairo_line_to(cr, l.x2 + offset, l.y2 + offset);
  cairo_stroke(cr);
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
      paint(cr, *fill);
    } else if (const auto* run = std::get_if<Glyphs>(&operation)) {
      showGlyphs(cr, run->font.get(), run->color, run->glyphs, run->utf8, run->clusters);
    } else if (const auto* rule = std::get_if<Line>(&operation)) {
      paint(cr, *rule);
    }
  }
  cairo_restore(cr);
}

void PageSurface::replayVectors(cairo_t* cr, Structure structure) const {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size_.width, size_.height);
  cairo_clip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);

  // The page's own background: the fill of the whole page that the list
  // starts with, always drawn.
  const Fill* page =
      operations_.empty() ? nullptr : std::get_if<Fill>(&operations_.front());
  Ink ink(size_);
  GlyphBatch batch;
  const char* openTag = nullptr;
  auto line = lines_.begin();
  for (std::size_t i = 0; i < operations_.size(); ++i) {
    if (line != lines_.end() && line->firstOperation == i) {
      batch.show(cr);
      if (openTag != nullptr) cairo_tag_end(cr, openTag);
      openTag = nullptr;
      if (structure == Structure::Tagged && shownWhole(*line)) {
        openTag = tagOf(line->headingLevel);
        cairo_tag_begin(cr, openTag, "");
      }
      ++line;
    }
    const Operation& operation = operations_[i];
    if (const auto* fill = std::get_if<Fill>(&operation)) {
      const Box box = outerBox(fill->x, fill->y, fill->width, fill->height);
      const bool background =
          page != nullptr && fill != page && fill->color == page->color;
      if (background && !ink.meets(box)) continue;
      batch.show(cr);
      paint(cr, *fill);
      if (!background && fill != page) ink.add(box);
    } else if (const auto* run = std::get_if<Glyphs>(&operation)) {
      // The pixels that the glyphs' ink touches on the page as drawn.
      cairo_text_extents_t extents;
      cairo_scaled_font_glyph_extents(run->font.get(), run->glyphs.data(),
                                      static_cast<int>(run->glyphs.size()), &extents);
      const cairo_glyph_t& origin = run->glyphs.front();
      ink.add(outerBox(origin.x + extents.x_bearing, origin.y + extents.y_bearing,
                       extents.width, extents.height));
      if (!batch.holds(run->font.get(), run->color)) batch.show(cr);
      batch.add(run->font.get(), run->color, run->gapBefore, run->glyphs, run->utf8,
                run->clusters);
    } else if (const auto* rule = std::get_if<Line>(&operation)) {
      batch.show(cr);
      paint(cr, *rule);
      const LineDraw& l = rule->line;
      const double reach = l.width;
      ink.add(outerBox(std::min(l.x1, l.x2) - reach, std::min(l.y1, l.y2) - reach,
                       std::abs(l.x2 - l.x1) + 2 * reach,
                       std::abs(l.y2 - l.y1) + 2 * reach));
    }
  }
  batch.show(cr);
  if (openTag != nullptr) cairo_tag_end(cr, openTag);
  cairo_restore(cr);
}

}  // namespace platform::raster
