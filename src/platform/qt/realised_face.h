// A face as the desktop host draws it: the metrics that every host measures
// with, and Qt's raw font over the same file at the same em size. Each byte
// is one glyph with its own advance: no kerning and no shaping, as the
// original platform's text output did.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "platform/fonts/face_library.h"
#include "platform/types.h"

namespace platform::qt {

using platform::FaceKey;
using platform::faceKeyOf;

class RealisedFace {
 public:
  RealisedFace(const FaceKey& key, FaceLibrary& library);
  // Through a face library of the process's own.
  explicit RealisedFace(const FaceKey& key);

  const FaceMetrics& metrics() const { return metrics_; }
  // The face's file at the em size, for drawing; and a font of its family
  // and style at that size for the widgets that take one.
  const QFont& font() const { return font_; }
  const QRawFont& rawFont() const { return rawFont_; }
  // The family of the face's file; empty when no file draws it.
  const QString& family() const { return family_; }
  // Whether the face has a font to draw with.
  bool drawable() const { return drawable_; }

  // The weight and slant that the logical font asked for.
  int weight() const { return weight_; }
  bool italic() const { return italic_; }
  int pixelSize() const { return metrics_.pixelSize; }
  int cellHeight() const { return metrics_.cellHeight; }
  int ascent() const { return metrics_.ascent; }
  int underlineOffset() const { return metrics_.underlineOffset; }  // below the baseline
  int underlineThickness() const { return metrics_.underlineThickness; }
  int strikeOutOffset() const { return metrics_.strikeOutOffset; }  // above the baseline
  int strikeOutThickness() const { return metrics_.strikeOutThickness; }
  std::uint32_t glyph(std::uint8_t byte) const { return metrics_.glyphs[byte]; }
  int advance(std::uint8_t byte) const { return metrics_.advances[byte]; }
  // The sum of the advances of the bytes, at most INT32_MAX.
  std::int32_t width(std::span<const std::uint8_t> bytes) const {
    return metrics_.width(bytes);
  }

  // Where the pixels of a glyph can lie: [left, right) x [top, bottom)
  // from its origin on the baseline. The box of a glyph without ink is
  // empty the other way round, right of its left, so that it leaves the
  // bounds of a run alone under minimum and maximum.
  struct InkBox {
    int left = EMPTY, top = EMPTY, right = -EMPTY, bottom = -EMPTY;
    bool empty() const { return right <= left; }
    // Far enough inside the range of int for a window's coordinates to be
    // added to it.
    static constexpr int EMPTY = 1 << 29;
  };
  // The box of a byte's glyph drawn at one device pixel per pixel. With
  // `learn`, the box is found on first use by drawing the glyph once (not
  // on the way to a window's first page) and kept; otherwise, and until
  // then, it is a box that surely holds the glyph: its advance and cell, an
  // em wider on every side.
  InkBox inkBox(std::uint8_t byte, bool learn) const {
    if (inkKnown_[byte]) return inkBoxes_[byte];
    if (learn) return learnInkBox(byte);
    const int em = pixelSize();
    return InkBox{-em, -ascent() - em, advance(byte) + em, cellHeight() - ascent() + em};
  }

 private:
  InkBox learnInkBox(std::uint8_t byte) const;

  FaceMetrics metrics_;
  int weight_ = 0;
  bool italic_ = false;
  QFont font_;
  QRawFont rawFont_;
  QString family_;
  bool drawable_ = false;
  mutable std::array<InkBox, 256> inkBoxes_{};
  mutable std::bitset<256> inkKnown_;
};

}  // namespace platform::qt
