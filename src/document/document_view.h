// The line count that sets the scroll range, and vertical scrolling.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "shell/message_routing.h"

namespace yox {

void initDocumentView(HWND hwnd, HGLOBAL block, std::int32_t length);
HandlerResult handleVScroll(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace yox
