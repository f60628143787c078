// The platform's system colours, taken from the desktop's widget palette.
#pragma once

#include <QPalette>

#include "platform/types.h"

namespace platform::qt {

// COLOR_WINDOW is the palette's base, COLOR_WINDOWTEXT its text; the other
// indexes take the role nearest to what they coloured. Unknown indexes are
// black.
win16::COLORREF systemColor(const QPalette& palette, int index);

}  // namespace platform::qt
