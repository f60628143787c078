// The glyphs of one face at one size, as FreeType renders them in grey
// levels with light (vertical only) hinting, the desktop host's own
// setting: each rendered on its first use and kept for the process's pages.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace platform::raster {

// A glyph's coverage, 0 to 255 per pixel, placed against the glyph's
// origin: `left` pixels to its right and `top` rows above it.
struct GlyphMask {
  int left = 0, top = 0;
  int width = 0, rows = 0;
  std::vector<std::uint8_t> coverage;  // rows of `width` bytes
};

class GlyphStrike {
 public:
  // `face` at an em of `pixelSize` page pixels, drawn at `scaleX` by
  // `scaleY` device pixels per page pixel. The face must outlive the strike.
  GlyphStrike(FT_Face face, int pixelSize, double scaleX, double scaleY);
  ~GlyphStrike();
  GlyphStrike(const GlyphStrike&) = delete;
  GlyphStrike& operator=(const GlyphStrike&) = delete;

  // Empty when FreeType cannot render the glyph at this size.
  const GlyphMask& mask(std::uint32_t glyph);

  // The most rows that any mask rendered so far reaches above its glyph's
  // baseline, and below it (the baseline's own row counted below).
  int inkAbove() const { return inkAbove_; }
  int inkBelow() const { return inkBelow_; }

 private:
  FT_Face face_;
  FT_Size size_ = nullptr;
  // The rest of the scale of an em below a pixel.
  FT_Matrix shape_{};
  bool shaped_ = false;
  struct Free {
    void operator()(std::uint32_t* places) const { std::free(places); }
  };
  // Per glyph id, one more than its mask's place in `masks_` (0: not yet
  // rendered): a page looks its glyphs up once per band. Zeroed by the
  // allocator, so that only the pages of the glyphs used are touched.
  std::unique_ptr<std::uint32_t[], Free> places_;
  std::size_t glyphCount_ = 0;
  std::deque<GlyphMask> masks_;
  GlyphMask none_;
  int inkAbove_ = 0, inkBelow_ = 0;
};

// The strikes that pages were drawn with, kept for the pages after them.
class GlyphStrikes {
 public:
  GlyphStrike& strike(FT_Face face, int pixelSize, double scaleX, double scaleY);

 private:
  std::map<std::tuple<FT_Face, int, double, double>, std::unique_ptr<GlyphStrike>>
      strikes_;
};

}  // namespace platform::raster
