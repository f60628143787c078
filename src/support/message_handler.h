// What a window-message handler answers. The handlers live in several rooms
// (the paint in render, the scroll in document) and the routing in the shell,
// so the type lives below all of them.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace yox {

// A handler either handles a message, and then its result alone goes back to
// the platform, or leaves it to its ordinary course.
enum class HandlerOutcome : std::uint8_t { NotHandled, Handled };

struct HandlerResult {
  HandlerOutcome outcome = HandlerOutcome::NotHandled;
  win16::LRESULT result = 0;
};

using MessageHandler = HandlerResult (*)(win16::HWND hwnd, win16::UINT message,
                                         win16::WPARAM wParam, win16::LPARAM lParam);

}  // namespace yox
