// The one source of text metrics for the hosts that draw with real fonts:
// the em size that makes a face's cell the asked height, and the
// whole-pixel advance of every byte, computed from what the face's file
// says in font units. Every such host measures through here and draws the
// same files at the same sizes, so the layout of a page is the same on all
// of them, whether the font units were read from the file (face_library.h)
// or from the table the build made of the same files
// (face_design_table.h).
//
// Each byte is one glyph with its own advance: no kerning and no shaping, as
// the original platform's text output did.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "platform/fonts/face_request.h"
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
  // Member by member; spelt out, since the browser build's library has no
  // three-way comparison of strings.
  friend bool operator==(const FaceKey&, const FaceKey&) = default;
  friend bool operator<(const FaceKey& a, const FaceKey& b) {
    return std::tie(a.face, a.height, a.weight, a.italic, a.pitchAndFamily) <
           std::tie(b.face, b.height, b.weight, b.italic, b.pitchAndFamily);
  }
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
  friend bool operator==(const FaceMetrics&, const FaceMetrics&) = default;
};

// The file and style that draw a logical font, by its face name, family
// and weight and slant.
FaceRequest faceRequestOf(const FaceKey& key);

// What a font file tells once, the same for every size of it: its design
// metrics in font units and the glyph and advance of each byte.
struct FaceDesign {
  bool valid = false;  // false: no file, or one without a usable em
  int unitsPerEm = 0;
  int ascent = 0;             // the OS/2 table's win ascent and descent, which the
  int descent = 0;            // original platform's rasteriser took its cell from
  int underlinePosition = 0;  // of the line's centre, above the baseline
  int underlineThickness = 0;
  int strikeOutSize = 0;
  int strikeOutPosition = 0;
  std::array<std::uint32_t, 256> glyphs{};
  std::array<int, 256> advances{};
};

// The face of `key` as drawn from `file`, whose font units are `design`:
// the only computation of pixels from font units.
FaceMetrics metricsOf(const FaceKey& key, const FontFile& file, const FaceDesign& design);

}  // namespace platform
