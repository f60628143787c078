#include "platform/qt/drawn_rows.h"

#include <limits>

namespace platform::qt {

namespace {

// An empty row's span, far enough inside the range of int that the
// widest-overlap test below cannot overflow: coordinates stay well within
// a million.
constexpr int EMPTY_LEFT = 1 << 29;
constexpr int EMPTY_RIGHT = -(1 << 29);

}  // namespace

void DrawnRows::reset(int height, QRgb color) {
  known_ = true;
  band_ = Band{};
  color_ = color;
  const auto rows = static_cast<std::size_t>(std::max(height, 0));
  lefts_.assign(rows, EMPTY_LEFT);
  rights_.assign(rows, EMPTY_RIGHT);
}

void DrawnRows::forget() {
  known_ = false;
  band_ = Band{};
  lefts_.clear();
  rights_.clear();
}

void DrawnRows::mark(const QRect& rect) {
  if (!known_ || rect.isEmpty()) return;
  const int top = std::max(rect.top(), 0);
  const int end = std::min(rect.bottom() + 1, static_cast<int>(lefts_.size()));
  if (top < band_.end && band_.top < end) band_ = Band{};
  const int left = rect.left();
  const int right = rect.left() + rect.width();
  int* const lefts = lefts_.data();
  int* const rights = rights_.data();
  for (int y = top; y < end; ++y) {
    lefts[y] = std::min(lefts[y], left);
    rights[y] = std::max(rights[y], right);
  }
}

QRect DrawnRows::drawnWithin(const QRect& rect) const {
  if (!known_) return rect;
  const int top = std::max(rect.top(), 0);
  const int end = std::min(rect.bottom() + 1, static_cast<int>(lefts_.size()));
  const int left = rect.left();
  const int right = rect.left() + rect.width();
  const int* const lefts = lefts_.data();
  const int* const rights = rights_.data();
  // Mostly nothing was drawn there, and the cells asked about one after the
  // other lie on the same rows: the extreme columns drawn on those rows are
  // kept until something is drawn on them, which answers for most cells.
  if (band_.top != top || band_.end != end) {
    band_ = Band{top, end, EMPTY_LEFT, EMPTY_RIGHT};
    for (int y = top; y < end; ++y) {
      band_.left = std::min(band_.left, lefts[y]);
      band_.right = std::max(band_.right, rights[y]);
    }
  }
  if (right <= band_.left || band_.right <= left) return {};
  int boxLeft = std::numeric_limits<int>::max(),
      boxRight = std::numeric_limits<int>::min();
  int boxTop = end, boxBottom = top - 1;
  for (int y = top; y < end; ++y) {
    const int l = std::max(left, lefts[y]);
    const int r = std::min(right, rights[y]);
    if (l >= r) continue;
    boxTop = std::min(boxTop, y);
    boxBottom = y;
    boxLeft = std::min(boxLeft, l);
    boxRight = std::max(boxRight, r);
  }
  return QRect(boxLeft, boxTop, boxRight - boxLeft, boxBottom - boxTop + 1);
}

}  // namespace platform::qt
