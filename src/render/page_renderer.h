// Drawing the visible page of the document on every paint.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "render/page_reach.h"
#include "support/message_handler.h"

namespace yox {

// The paint handler of the main window: paints the page of the loaded
// document, or leaves only the erased background when there is none.
HandlerResult onPaint(win16::HWND hwnd, win16::UINT message, win16::WPARAM wParam,
                      win16::LPARAM lParam);
// Lays out and draws the page that the scroll position selects, from the
// document block of `length` bytes, down to the bottom of the client area.
void renderPage(win16::HWND hwnd, win16::HDC hdc, win16::HGLOBAL block,
                std::int32_t length);
// Puts the stock pen and brush into the context in place of what the page
// left selected, and deletes what they replace (stock objects stay).
void releasePageObjects(win16::HDC hdc);

// How far the page that renderPage drew last reached down the document.
PageReach lastPageReach();

}  // namespace yox
