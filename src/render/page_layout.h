// The layout values that the page renderer and the tags share. The layout
// cursor is the device context's current position; nothing else holds an x
// or a y.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace yox {

// x at which every line starts, and the origin of the tab stops.
inline constexpr win16::INT LAYOUT_LEFT_MARGIN = 5;
// y of the top of the first line of a page.
inline constexpr win16::INT LAYOUT_FIRST_LINE = 0;
// Distance between two tab stops.
inline constexpr win16::INT LAYOUT_TAB_SPACING = 80;

// A layout step beyond the 16-bit coordinate range stops at its edge, as the
// device context's own advance after text output does, so that a very long
// page goes on downward (or rightward) instead of jumping back to the top.
win16::INT clampCoordinate(std::int32_t value);

// The device context's current position.
win16::POINT currentPosition(win16::HDC hdc);

// The first tab stop right of x: 85, 165, 245, ... (left margin + 80 k).
win16::INT nextTabStop(win16::INT x);

// The height of the selected font, which is every downward step of the
// layout.
win16::INT lineAdvance(win16::HDC hdc);

// Moves the layout cursor to x, `advance` below the current line (stopping
// at the coordinate edge), and gives the new y.
win16::INT moveToLineBelow(win16::HDC hdc, win16::INT x, std::int32_t advance);

// The step to the next line: back to the left margin, one line advance down.
win16::INT startNextLine(win16::HDC hdc);

}  // namespace yox
