// The wait for the next event and the main window's procedure, which offers
// each message to the handlers registered for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/types.h"
#include "support/message_handler.h"

namespace yox {

inline constexpr std::uint16_t EVENT_CLOSE = 4;

struct EventRecord {
  std::uint16_t kind = 0;
  std::uint16_t message = 0;
  std::uint16_t wParam = 0;
};

struct HandlerEntry {
  win16::HWND window;  // 0 marks the end of the table
  win16::UINT firstMessage;
  win16::UINT lastMessage;
  MessageHandler handler;  // an entry without a handler never matches
};

// Room for 199 registrations and the end mark behind the last of them.
inline constexpr std::size_t HANDLER_TABLE_SIZE = 200;
using HandlerTable = std::array<HandlerEntry, HANDLER_TABLE_SIZE>;

void registerHandler(win16::HWND hwnd, win16::UINT firstMessage, win16::UINT lastMessage,
                     MessageHandler handler);
win16::LRESULT mainWindowProc(win16::HWND hwnd, win16::UINT message, win16::WPARAM wParam,
                              win16::LPARAM lParam);
void waitForEvent();

}  // namespace yox
