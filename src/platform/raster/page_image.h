// A page's pixels as a PNG file stores them, drawn in the page's own
// coordinates at a scale: rows of 8-bit RGB, each after the byte that names
// its filter (none), so that the encoder takes the image as it is. The
// image holds one band of rows at a time, of about BAND_BYTES: the page is
// drawn band by band and each band compressed before the next is drawn, so
// that a page costs a band of memory, not its whole image (bench/RESULTS.md).
//
// The drawing follows the original platform's: fills and pen strokes cover
// whole pixels (a pixel is covered when its centre is), only glyphs are
// smoothed, by the coverage that FreeType rendered for them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "platform/host.h"
#include "platform/raster/glyph_strike.h"

namespace platform::raster {

class PageImage {
 public:
  // With the runs that cannot reach a band passed over whole, a band of
  // 64 KB draws a page in the time that one of 256 KB did, and the bytes of
  // the band are part of the process's peak memory (bench/RESULTS.md).
  static constexpr std::size_t BAND_BYTES = 64 * 1024;

  // A page of `page` pixels drawn into an image of `pixels` device pixels,
  // its first band all black until drawn. Throws std::bad_alloc when the
  // pixels cannot be had.
  PageImage(ClientSize page, ClientSize pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  // The rows of the band that drawing goes to now.
  int bandTop() const { return bandTop_; }
  int bandRows() const { return bandRows_; }
  // Moves to the next band, all black again; false after the last.
  bool nextBand();
  // Device pixels per page pixel, across and down.
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }

  void fill(double x, double y, double width, double height, COLORREF color);
  // A glyph whose origin is at (x, baseline) on the page, drawn by its
  // strike, which is made at this image's scale.
  void drawGlyph(const GlyphMask& mask, double x, double baseline, COLORREF color);
  // Whether a run of glyphs on `baseline`, drawn by `strike`, may ink the
  // band. In the page's first band it always may: that band looks up every
  // glyph's mask, so that in the bands after it the strike's masks tell how
  // far the run's ink reaches, and a run outside the band is passed over
  // whole rather than glyph by glyph.
  bool mayInk(const GlyphStrike& strike, double baseline) const;
  // A pen of the line's width from one end to the other: wide pens have
  // round ends; a one-pixel line leaves out its end point. Pixel centres
  // lie on the half pixel, as the original platform's did.
  void drawLine(const LineDraw& line);

  // The band's rows as the PNG's image data holds them before compression.
  std::span<const std::uint8_t> pngRows() const {
    return {bytes_.get(), stride_ * static_cast<std::size_t>(bandRows_)};
  }

 private:
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };

  // The start of row `y` of the image, which must be in the band.
  std::uint8_t* row(int y) const {
    return bytes_.get() + static_cast<std::size_t>(y - bandTop_) * stride_;
  }
  int bandEnd() const { return bandTop_ + bandRows_; }
  // The device row of a baseline, on which glyphs' masks are placed.
  double baselineRow(double baseline) const {
    return std::floor(baseline * scaleY_ + 0.5);
  }

  int width_, height_;
  int bandTop_ = 0, bandRows_ = 0, rowsPerBand_ = 0;
  double scaleX_, scaleY_;
  std::size_t stride_;
  std::unique_ptr<std::uint8_t[], Free> bytes_;
};

}  // namespace platform::raster
