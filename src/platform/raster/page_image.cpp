#include "platform/raster/page_image.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/gdi.h"
#include "platform/raster/populated_memory.h"

namespace platform::raster {

namespace {

// The first device pixel whose centre lies at or after `edge`.
int firstCentreFrom(double edge) {
  return static_cast<int>(std::clamp(std::ceil(edge - 0.5), -1.0e9, 1.0e9));
}

// (source * a + dest * (255 - a)) / 255, rounded, for 8-bit values: the
// source over the destination at coverage a.
std::uint8_t over(std::uint8_t source, std::uint8_t dest, std::uint8_t a) {
  const std::uint16_t t =
      static_cast<std::uint16_t>(source * a + dest * (255 - a) + 0x80);
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace

PageImage::PageImage(ClientSize page, ClientSize pixels)
    : width_(std::max<int>(pixels.width, 1)),
      height_(std::max<int>(pixels.height, 1)),
      scaleX_(static_cast<double>(width_) / std::max<int>(page.width, 1)),
      scaleY_(static_cast<double>(height_) / std::max<int>(page.height, 1)),
      stride_(1 + 3 * static_cast<std::size_t>(width_)) {
  rowsPerBand_ = static_cast<int>(std::clamp<std::size_t>(
      BAND_BYTES / stride_, 1, static_cast<std::size_t>(height_)));
  bandRows_ = rowsPerBand_;
  const std::size_t bytes = stride_ * static_cast<std::size_t>(bandRows_);
  bytes_.reset(static_cast<std::uint8_t*>(std::malloc(bytes)));
  if (!bytes_) throw std::bad_alloc();
  // Every byte of the band is written for each band; its pages are made
  // present before the zeros are written, which would fault them in one by
  // one. The filter bytes are 0 (none).
  populate(bytes_.get(), bytes);
  std::fill_n(bytes_.get(), bytes, 0);
}

bool PageImage::nextBand() {
  if (bandEnd() >= height_) return false;
  bandTop_ = bandEnd();
  bandRows_ = std::min(rowsPerBand_, height_ - bandTop_);
  std::fill_n(bytes_.get(), stride_ * static_cast<std::size_t>(bandRows_), 0);
  return true;
}

void PageImage::fill(double x, double y, double width, double height, COLORREF color) {
  if (!(width > 0 && height > 0)) return;
  const int left = std::max(firstCentreFrom(x * scaleX_), 0);
  const int right = std::min(firstCentreFrom((x + width) * scaleX_), width_);
  const int top = std::max(firstCentreFrom(y * scaleY_), bandTop_);
  const int bottom = std::min(firstCentreFrom((y + height) * scaleY_), bandEnd());
  if (left >= right || top >= bottom) return;
  const std::uint8_t rgb[3] = {win16::GetRValue(color), win16::GetGValue(color),
                               win16::GetBValue(color)};
  std::uint8_t* first = row(top) + 1;
  for (int i = left; i < right; ++i) std::copy_n(rgb, 3, first + 3 * i);
  for (int j = top + 1; j < bottom; ++j) {
    std::copy_n(first + 3 * left, 3 * static_cast<std::size_t>(right - left),
                row(j) + 1 + 3 * left);
  }
}

bool PageImage::mayInk(const GlyphStrike& strike, double baseline) const {
  if (bandTop_ == 0) return true;
  const double originY = baselineRow(baseline);
  return originY + strike.inkBelow() > bandTop_ &&
         originY - strike.inkAbove() < bandEnd();
}

void PageImage::drawGlyph(const GlyphMask& mask, double x, double baseline,
                          COLORREF color) {
  if (mask.width <= 0 || mask.rows <= 0) return;
  // The glyph's origin on a whole device pixel, as its mask was rendered.
  const double originX = std::floor(x * scaleX_ + 0.5);
  const double originY = baselineRow(baseline);
  if (std::abs(originX) > 1.0e9 || std::abs(originY) > 1.0e9) return;
  const int left = static_cast<int>(originX) + mask.left;
  const int top = static_cast<int>(originY) - mask.top;
  const int fromColumn = std::max(0, -left);
  const int toColumn = std::min(mask.width, width_ - left);
  const int fromRow = std::max(0, bandTop_ - top);
  const int toRow = std::min(mask.rows, bandEnd() - top);
  if (fromColumn >= toColumn || fromRow >= toRow) return;
  const std::uint8_t rgb[3] = {win16::GetRValue(color), win16::GetGValue(color),
                               win16::GetBValue(color)};
  // A third of a page's glyph pixels are empty and few are full: those are
  // skipped or copied, the rest blended (measured faster than blending
  // every pixel without a branch, rows of glyphs being short).
  for (int r = fromRow; r < toRow; ++r) {
    const std::uint8_t* coverage =
        mask.coverage.data() + static_cast<std::size_t>(r) * mask.width;
    std::uint8_t* p = row(top + r) + 1 + 3 * (left + fromColumn);
    for (int c = fromColumn; c < toColumn; ++c, p += 3) {
      const std::uint8_t a = coverage[c];
      if (a == 0) continue;
      if (a == 255) {
        std::copy_n(rgb, 3, p);
        continue;
      }
      p[0] = over(rgb[0], p[0], a);
      p[1] = over(rgb[1], p[1], a);
      p[2] = over(rgb[2], p[2], a);
    }
  }
}

void PageImage::drawLine(const LineDraw& line) {
  if (line.width <= 0) return;
  // The pen's path in page pixels; a device pixel is covered when its
  // centre, taken back to the page, lies inside the pen's stroke. Edges
  // belong to the side above and to the left, as fills' edges do.
  const double offset = line.width % 2 == 1 ? 0.5 : 0.0;
  const double x1 = line.x1 + offset, y1 = line.y1 + offset;
  const double x2 = line.x2 + offset, y2 = line.y2 + offset;
  const double radius = line.width / 2.0;
  const bool roundEnds = line.width > 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double length = std::hypot(dx, dy);
  if (length == 0 && !roundEnds) return;
  double ux = 1, uy = 0;  // along the line
  if (length > 0) {
    ux = dx / length;
    uy = dy / length;
  }
  double nx = -uy, ny = ux;  // across it, downward (or rightward when upright)
  if (ny < 0 || (ny == 0 && nx < 0)) {
    nx = -nx;
    ny = -ny;
  }
  const int left = std::max(firstCentreFrom((std::min(x1, x2) - radius) * scaleX_), 0);
  const int right =
      std::min(firstCentreFrom((std::max(x1, x2) + radius) * scaleX_) + 1, width_);
  const int top =
      std::max(firstCentreFrom((std::min(y1, y2) - radius) * scaleY_), bandTop_);
  const int bottom =
      std::min(firstCentreFrom((std::max(y1, y2) + radius) * scaleY_) + 1, bandEnd());
  const double radius2 = radius * radius;
  const std::uint8_t rgb[3] = {win16::GetRValue(line.color), win16::GetGValue(line.color),
                               win16::GetBValue(line.color)};
  for (int j = top; j < bottom; ++j) {
    const double py = (j + 0.5) / scaleY_ - y1;
    std::uint8_t* pixels = row(j) + 1;
    for (int i = left; i < right; ++i) {
      const double px = (i + 0.5) / scaleX_ - x1;
      const double along = px * ux + py * uy;
      const double across = px * nx + py * ny;
      bool inside = across >= -radius && across < radius && along >= 0 && along < length;
      if (!inside && roundEnds) {
        const double ex = px - dx, ey = py - dy;
        inside = px * px + py * py < radius2 || ex * ex + ey * ey < radius2;
      }
      if (inside) std::copy_n(rgb, 3, pixels + 3 * i);
    }
  }
}

}  // namespace platform::raster
