// Drawing the visible page of the document on every paint.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "shell/message_routing.h"

namespace yox {

// The paint handler of the main window: paints the page of the loaded
// document, or leaves only the erased background when there is none.
HandlerResult onPaint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Lays out and draws the page that the scroll position selects, from the
// document block of `length` bytes, down to the bottom of the client area.
void renderPage(HWND hwnd, HDC hdc, HGLOBAL block, std::int32_t length);

}  // namespace yox
