// A face realised for one logical-font description: the Qt font, its raw
// form for drawing prepared glyph runs, its cell metrics, and byte-indexed
// tables of glyphs and whole-pixel advances. Measuring and drawing go one
// advance per byte, with no kerning and no shaping, as the original
// platform's text output did.
#pragma once

#include <QFont>
#include <QRawFont>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "platform/types.h"

namespace platform::qt {

// What a realisation is looked up by. Underline and strike-out are drawn as
// lines over the run and so do not need a face of their own.
struct FaceKey {
  std::string face;
  std::int16_t height = 0;
  std::int16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t pitchAndFamily = 0;
  friend auto operator<=>(const FaceKey&, const FaceKey&) = default;
};

FaceKey faceKeyOf(const win16::LOGFONT& lf);

// The metrics of a face's OS/2 table that the original platform's
// rasteriser took its cell from.
struct DesignMetrics {
  int unitsPerEm = 0;
  int winAscent = 0;
  int winDescent = 0;
  int strikeOutSize = 0;
  int strikeOutPosition = 0;
};

// What opening a face once at a probe size tells, the same for every size
// of it: its design metrics and its cell height per em.
struct FaceDesign {
  std::optional<DesignMetrics> metrics;
  double cellPerEm = 1.0;
};
// Face designs by face key with the height set to 0, so that a second size
// of a face needs no probe of its own.
using FaceDesigns = std::map<FaceKey, FaceDesign>;

// The face name of a logical font: its bytes up to the first NUL, as
// Windows-1252 characters.
QString faceNameOf(const win16::LOGFONT& lf);

class RealisedFace {
 public:
  // `designs`, when given, holds the probes of earlier faces and gains this
  // face's.
  explicit RealisedFace(const FaceKey& key, FaceDesigns* designs = nullptr);

  const QFont& font() const { return font_; }
  const QRawFont& rawFont() const { return rawFont_; }
  // The em size in pixels chosen for the cell height.
  int pixelSize() const { return pixelSize_; }
  int cellHeight() const { return cellHeight_; }
  int ascent() const { return ascent_; }
  int underlineOffset() const { return underlineOffset_; }  // below the baseline
  int underlineThickness() const { return underlineThickness_; }
  int strikeOutOffset() const { return strikeOutOffset_; }  // above the baseline
  int strikeOutThickness() const { return strikeOutThickness_; }

  // Called once per byte drawn: the tables are filled out of line, once.
  std::uint32_t glyph(std::uint8_t byte) {
    if (!tablesFilled_) fillTables();
    return glyphs_[byte];
  }
  int advance(std::uint8_t byte) {
    if (!tablesFilled_) fillTables();
    if (!advanceKnown_[byte]) learnAdvance(byte);
    return advances_[byte];
  }
  // The sum of the advances of the bytes, at most INT32_MAX.
  std::int32_t width(std::span<const std::uint8_t> bytes);

 private:
  void fillTables();
  // An advance costs the font engine a glyph load, so each is asked for
  // when its byte is first measured or drawn: a page meets a few dozen of
  // the 256 in most faces.
  void learnAdvance(std::uint8_t byte);

  QFont font_;
  QRawFont rawFont_;
  int pixelSize_ = 0;
  int cellHeight_ = 0;
  int ascent_ = 0;
  int underlineOffset_ = 1;
  int underlineThickness_ = 1;
  int strikeOutOffset_ = 0;
  int strikeOutThickness_ = 1;
  bool tablesFilled_ = false;
  std::array<std::uint32_t, 256> glyphs_{};
  std::array<int, 256> advances_{};
  std::array<bool, 256> advanceKnown_{};
};

}  // namespace platform::qt
