// Which pixels of an image may differ from the colour that last filled all
// of it: per row, the span that anything has been drawn on since. A paint
// erases the whole client area and then fills the cell of every run with
// its background, mostly the erased colour again over pixels nothing has
// touched; a fill that can only write the colour the pixels already hold
// is left out, which keeps each pixel exactly as the full fill leaves it.
//
// The spans are hulls, so they can only err towards "drawn".
#pragma once

#include <QRect>
#include <QRgb>
#include <algorithm>
#include <vector>

namespace platform::qt {

class DrawnRows {
 public:
  // The whole image of `height` rows was just filled with `color`.
  void reset(int height, QRgb color);
  // Nothing is known of the pixels any more: every part counts as drawn.
  void forget();
  // The pixels of `rect` may have changed.
  void mark(const QRect& rect);

  // The colour of the last whole fill, while it is known.
  bool knowsColor(QRgb color) const { return known_ && color == color_; }
  // The bounding box of the parts of `rect` that may have been drawn on;
  // empty when all of it still holds the colour of the last whole fill.
  QRect drawnWithin(const QRect& rect) const;
  // For every row of `rect` inside the image, the columns [left, right) of
  // it that may have been drawn on.
  template <typename Span>
  void forEachDrawn(const QRect& rect, Span span) const {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      if (!known_) {
        span(y, rect.left(), rect.left() + rect.width());
        continue;
      }
      if (y < 0 || static_cast<std::size_t>(y) >= lefts_.size()) continue;
      const auto row = static_cast<std::size_t>(y);
      const int left = std::max(rect.left(), lefts_[row]);
      const int right = std::min(rect.left() + rect.width(), rights_[row]);
      if (left < right) span(y, left, right);
    }
  }

 private:
  bool known_ = false;
  QRgb color_ = 0;
  // Per row, the drawn span [left, right); empty when right <= left, as it
  // starts, so that a mark is a minimum and a maximum. Kept apart so that
  // the loops over a run's rows run in vector registers. Coordinates are
  // those of a window and of glyphs reaching a little past it.
  std::vector<int> lefts_;
  std::vector<int> rights_;
  // The rows [top, end) last asked about and the leftmost and rightmost
  // columns drawn on any of them; no rows when end <= top.
  struct Band {
    int top = 0, end = 0, left = 0, right = 0;
  };
  mutable Band band_;
};

}  // namespace platform::qt
