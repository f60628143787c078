// The wait for the next event and the main window's procedure, which offers
// each message to the handlers registered for it.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace yox {

using namespace win16;

inline constexpr std::uint16_t EVENT_CLOSE = 4;

struct EventRecord {
  std::uint16_t kind = 0;
  std::uint16_t message = 0;
  std::uint16_t wParam = 0;
};
extern EventRecord eventRecord;

// A handler either handles a message, and then its result alone goes back to
// the platform, or leaves it to its ordinary course.
enum class HandlerOutcome : std::uint8_t { NotHandled, Handled };
struct HandlerResult {
  HandlerOutcome outcome = HandlerOutcome::NotHandled;
  LRESULT result = 0;
};
using MessageHandler = HandlerResult (*)(HWND hwnd, UINT message, WPARAM wParam,
                                         LPARAM lParam);

void registerHandler(HWND hwnd, UINT firstMessage, UINT lastMessage,
                     MessageHandler handler);
LRESULT mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void waitForEvent();

}  // namespace yox
