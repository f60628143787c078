// A second page renderer for comparison: the viewer's layout, step for step
// and through the same platform calls, but with a choice of what happens to
// fonts. Making a new font at every line end and every font-changing tag
// and deleting the one it replaces is what the viewer does; keeping every
// font once made and selecting it again is the renderer that the cost of
// making and deleting is measured against. Both draw the very same page.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace yox::bench {

enum class FontPolicy : std::uint8_t { MakeAndDelete, Keep };

// A whole paint of the main window, as the viewer's paint handler makes it
// (begin, page, stock objects back, end), drawn with this renderer. The
// main window's whole client area is invalidated first.
void paintWithPolicy(win16::HWND hwnd, FontPolicy policy);

// Deletes the fonts that the keeping policy made.
void releaseKeptFonts();

}  // namespace yox::bench
