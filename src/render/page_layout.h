// The layout values that the page renderer and the tags share. The layout
// cursor is the device context's current position; nothing else holds an x
// or a y.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace yox {

using namespace win16;

// x at which every line starts, and the origin of the tab stops.
inline constexpr INT LAYOUT_LEFT_MARGIN = 5;
// y of the top of the first line of a page.
inline constexpr INT LAYOUT_FIRST_LINE = 0;
// Distance between two tab stops.
inline constexpr INT LAYOUT_TAB_SPACING = 80;

// A layout step beyond the 16-bit coordinate range stops at its edge, as the
// device context's own advance after text output does, so that a very long
// page goes on downward (or rightward) instead of jumping back to the top.
INT clampCoordinate(std::int32_t value);

// The device context's current position.
POINT currentPosition(HDC hdc);

// The first tab stop right of x: 85, 165, 245, ... (left margin + 80 k).
INT nextTabStop(INT x);

// The height of the selected font, which is every downward step of the
// layout.
INT lineAdvance(HDC hdc);

}  // namespace yox
