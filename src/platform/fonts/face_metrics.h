// The one source of text metrics for the hosts that draw with real fonts:
// which file draws a logical font, the em size that makes its cell the
// asked height, and the whole-pixel advance of every byte. Every such host
// measures through here and draws the same files at the same sizes, so the
// layout of a page is the same on all of them.
//
// Each byte is one glyph with its own advance: no kerning and no shaping, as
// the original platform's text output did.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/fonts/font_files.h"
#include "platform/types.h"

namespace platform {

// What a realised face is looked up by. Underline and strike-out are drawn
// as lines over the run and so do not need a face of their own.
struct FaceKey {
  std::string face;
  std::int16_t height = 0;
  std::int16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t pitchAndFamily = 0;
  friend auto operator<=>(const FaceKey&, const FaceKey&) = default;
};

// The face name is the logical font's bytes up to the first NUL.
FaceKey faceKeyOf(const win16::LOGFONT& lf);

// One face at one size, as every host measures and draws it.
struct FaceMetrics {
  FontFile file;            // empty path: nothing draws it, and it measures 0
  int pixelSize = 0;        // the em in pixels
  int cellHeight = 0;       // what a run of this face measures high
  int ascent = 0;           // baseline below the cell's top
  int underlineOffset = 1;  // below the baseline
  int underlineThickness = 1;
  int strikeOutOffset = 0;  // above the baseline
  int strikeOutThickness = 1;
  // Per byte: the glyph that draws it (0, the missing-glyph box, where the
  // face has none) and its advance in whole pixels.
  std::array<std::uint32_t, 256> glyphs{};
  std::array<std::int32_t, 256> advances{};

  // The sum of the advances of the bytes, at most INT32_MAX.
  std::int32_t width(std::span<const std::uint8_t> bytes) const;
};

// The font files that a process opened, with what their tables told. Opening
// a file and reading its tables costs far more than a page's text, so that
// is done once per file: a face at a size then costs a table of 256
// products.
class FaceLibrary {
 public:
  FaceLibrary();
  ~FaceLibrary();
  FaceLibrary(const FaceLibrary&) = delete;
  FaceLibrary& operator=(const FaceLibrary&) = delete;

  FaceMetrics realise(const FaceKey& key);

 private:
  struct Files;
  std::unique_ptr<Files> files_;
};

}  // namespace platform
