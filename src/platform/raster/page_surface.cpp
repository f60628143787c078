#include "platform/raster/page_surface.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/fonts/code_page_1252.h"

namespace platform::raster {

// Room for a full page of text, taken from the allocator but touched only
// as far as a page fills it: growing the lists on the way costs a copy of
// them, and pages of memory, each time.
constexpr std::size_t RESERVED_OPERATIONS = 2048;
constexpr std::size_t RESERVED_GLYPHS = 4096;

PageSurface::PageSurface(ClientSize size, COLORREF background)
    : size_{std::max<std::int16_t>(size.width, 0),
            std::max<std::int16_t>(size.height, 0)} {
  operations_.reserve(RESERVED_OPERATIONS);
  glyphs_.reserve(RESERVED_GLYPHS);
  text_.reserve(RESERVED_GLYPHS);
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
    glyphs_.clear();
    text_.clear();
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

void PageSurface::drawText(const RasterFace& face, bool underline, bool strikeOut,
                           int headingLevel, const TextDraw& text) {
  const std::shared_ptr<const RasterFace::Realised>& realised = face.realised();
  const FaceMetrics& m = realised->metrics;
  // A line starts with its first run's background, or with the page itself
  // where that background covers the page and so starts it over.
  std::size_t firstOperation = operations_.size();
  if (text.mode == BackgroundMode::Opaque && text.extent.width > 0 &&
      fillSolid(text.x, text.y, text.extent.width, text.extent.height, text.backColor)) {
    firstOperation = 0;
  }
  const std::int64_t baseline = std::int64_t{text.y} + m.ascent;

  // Only the glyphs that can touch the page go into the run; a run may be
  // far longer than any window is wide.
  Glyphs run{};
  run.firstGlyph = static_cast<std::uint32_t>(glyphs_.size());
  run.firstByte = static_cast<std::uint32_t>(text_.size());
  const std::int64_t right = size_.width;
  std::int64_t x = text.x;
  for (std::uint8_t b : text.bytes) {
    const int advance = m.advances[b];
    if (x >= right + m.pixelSize) break;
    if (x + advance + m.pixelSize >= 0) {
      const std::size_t before = text_.size();
      appendUtf8(text_, b);
      glyphs_.push_back(Glyph{m.glyphs[b], static_cast<std::int32_t>(x),
                              static_cast<std::uint8_t>(text_.size() - before)});
    }
    x += advance;
  }
  run.glyphCount = static_cast<std::uint32_t>(glyphs_.size()) - run.firstGlyph;
  run.byteCount = static_cast<std::uint32_t>(text_.size()) - run.firstByte;
  if (run.glyphCount > 0 && realised->face != nullptr) {
    const std::int64_t before = lines_.empty() ? 0 : lines_.back().right;
    if (noteLine(firstOperation, text.y, text.y + text.extent.height, text.x,
                 std::int64_t{text.x} + text.extent.width, headingLevel)) {
      run.gapBefore = Glyph{m.glyphs[' '], static_cast<std::int32_t>(before), 1};
    }
    run.face = realised;
    run.baseline = static_cast<double>(baseline);
    run.color = text.textColor;
    operations_.emplace_back(std::move(run));
  } else {
    glyphs_.resize(run.firstGlyph);
    text_.resize(run.firstByte);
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

void PageSurface::draw(PageImage& image, GlyphStrikes& strikes) const {
  for (const Operation& operation : operations_) {
    if (const auto* fill = std::get_if<Fill>(&operation)) {
      image.fill(fill->x, fill->y, fill->width, fill->height, fill->color);
    } else if (const auto* run = std::get_if<Glyphs>(&operation)) {
      GlyphStrike& strike = strikes.strike(run->face->face, run->face->metrics.pixelSize,
                                           image.scaleX(), image.scaleY());
      if (!image.mayInk(strike, run->baseline)) continue;
      for (const Glyph& glyph : glyphsOf(*run)) {
        image.drawGlyph(strike.mask(glyph.id), glyph.x, run->baseline, run->color);
      }
    } else if (const auto* rule = std::get_if<Line>(&operation)) {
      image.drawLine(rule->line);
    }
  }
}

}  // namespace platform::raster
