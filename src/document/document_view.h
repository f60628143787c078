// The line count that sets the scroll range, and vertical scrolling.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "support/message_handler.h"

namespace yox {

void initDocumentView(win16::HWND hwnd, win16::HGLOBAL block, std::int32_t length);
HandlerResult handleVScroll(win16::HWND hwnd, win16::UINT message, win16::WPARAM wParam,
                            win16::LPARAM lParam);

}  // namespace yox
