#include "platform/raster/vector_replay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/raster/cairo_face.h"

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

// Glyphs of one font and colour gathered from consecutive runs, to be shown
// with one call; the arrays are kept from one batch to the next.
class GlyphBatch {
 public:
  bool holds(cairo_scaled_font_t* font, COLORREF color) const {
    return glyphs_.empty() || (font == font_ && color == color_);
  }

  // Adds the run, after the invisible space of its gap if it has one, and
  // returns the pixels that the run's ink touches.
  Box add(cairo_scaled_font_t* font, const PageSurface& page,
          const PageSurface::Glyphs& run) {
    font_ = font;
    color_ = run.color;
    if (run.gapBefore) {
      glyphs_.push_back(cairo_glyph_t{
          run.gapBefore->id, static_cast<double>(run.gapBefore->x), run.baseline});
      utf8_ += ' ';
      clusters_.push_back(cairo_text_cluster_t{run.gapBefore->clusterBytes, 1});
    }
    const std::size_t first = glyphs_.size();
    for (const PageSurface::Glyph& glyph : page.glyphsOf(run)) {
      glyphs_.push_back(
          cairo_glyph_t{glyph.id, static_cast<double>(glyph.x), run.baseline});
      clusters_.push_back(cairo_text_cluster_t{glyph.clusterBytes, 1});
    }
    utf8_ += page.textOf(run);
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, glyphs_.data() + first,
                                    static_cast<int>(glyphs_.size() - first), &extents);
    const cairo_glyph_t& origin = glyphs_[first];
    return outerBox(origin.x + extents.x_bearing, origin.y + extents.y_bearing,
                    extents.width, extents.height);
  }

  void show(cairo_t* cr) {
    if (glyphs_.empty()) return;
    cairo_set_scaled_font(cr, font_);
    setColor(cr, color_);
    cairo_show_text_glyphs(cr, utf8_.data(), static_cast<int>(utf8_.size()),
                           glyphs_.data(), static_cast<int>(glyphs_.size()),
                           clusters_.data(), static_cast<int>(clusters_.size()),
                           cairo_text_cluster_flags_t{});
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

// A line cut by the page's foot is shown whole on the page after it; only
// a first line taller than the page is never shown whole, and counts.
bool shownWhole(const PageSurface::TextLine& line, ClientSize page) {
  return line.top < page.height && line.bottom > 0 &&
         (line.bottom <= page.height || line.top <= 0);
}

void paint(cairo_t* cr, const PageSurface::Fill& fill) {
  setColor(cr, fill.color);
  cairo_rectangle(cr, fill.x, fill.y, fill.width, fill.height);
  cairo_fill(cr);
}

// Wide pens of the original platform had round ends; a one-pixel line
// leaves out its end point. Pixel centres lie on the half pixel.
void paint(cairo_t* cr, const LineDraw& l) {
  const double offset = l.width % 2 == 1 ? 0.5 : 0.0;
  setColor(cr, l.color);
  cairo_set_line_width(cr, l.width);
  cairo_set_line_cap(cr, l.width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, l.x1 + offset, l.y1 + offset);
  cairo_line_to(cr, l.x2 + offset, l.y2 + offset);
  cairo_stroke(cr);
}

}  // namespace

void replayVectors(const PageSurface& page, cairo_t* cr, VectorStructure structure) {
  const ClientSize size = page.size();
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);
  // Fills and rules cover whole pixels, as the original platform's did;
  // only glyphs are smoothed, by their font's options.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);

  // The page's own background: the fill of the whole page that the list
  // starts with, always drawn.
  const std::vector<PageSurface::Operation>& operations = page.operations();
  const PageSurface::Fill* background =
      operations.empty() ? nullptr : std::get_if<PageSurface::Fill>(&operations.front());
  Ink ink(size);
  GlyphBatch batch;
  const char* openTag = nullptr;
  auto line = page.lines().begin();
  for (std::size_t i = 0; i < operations.size(); ++i) {
    if (line != page.lines().end() && line->firstOperation == i) {
      batch.show(cr);
      if (openTag != nullptr) cairo_tag_end(cr, openTag);
      openTag = nullptr;
      if (structure == VectorStructure::Tagged && shownWhole(*line, size)) {
        openTag = tagOf(line->headingLevel);
        cairo_tag_begin(cr, openTag, "");
      }
      ++line;
    }
    const PageSurface::Operation& operation = operations[i];
    if (const auto* fill = std::get_if<PageSurface::Fill>(&operation)) {
      const Box box = outerBox(fill->x, fill->y, fill->width, fill->height);
      const bool onBackground =
          background != nullptr && fill != background && fill->color == background->color;
      if (onBackground && !ink.meets(box)) continue;
      batch.show(cr);
      paint(cr, *fill);
      if (!onBackground && fill != background) ink.add(box);
    } else if (const auto* run = std::get_if<PageSurface::Glyphs>(&operation)) {
      cairo_scaled_font_t* font =
          cairoScaledFont(run->face->face, run->face->metrics.pixelSize);
      if (font == nullptr) continue;
      if (!batch.holds(font, run->color)) batch.show(cr);
      ink.add(batch.add(font, page, *run));
    } else if (const auto* rule = std::get_if<PageSurface::Line>(&operation)) {
      batch.show(cr);
      const LineDraw& l = rule->line;
      paint(cr, l);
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
