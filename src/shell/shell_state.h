// Everything the shell keeps from call to call, in one record, so that a
// fresh record is a fresh process; and the names the program knows them by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"
#include "shell/message_routing.h"

namespace yox {

struct ShellState {
  std::uint8_t exitRequested = 0;
  win16::INT screenWidth = 0;
  win16::INT screenHeight = 0;
  // The standard arrow, shown while the pointer is over the client area.
  win16::HCURSOR arrowCursor{};
  // Unique to the running copy, so that copies side by side each have their
  // own class.
  std::string className;
  // The main window's own context, kept for its whole life.
  win16::HDC windowDC{};
  EventRecord eventRecord{};
  // Absent until the first registration.
  std::unique_ptr<HandlerTable> handlerTable;
};
extern ShellState shellState;

inline std::uint8_t& exitRequested = shellState.exitRequested;
inline win16::INT& screenWidth = shellState.screenWidth;
inline win16::INT& screenHeight = shellState.screenHeight;
inline win16::HCURSOR& arrowCursor = shellState.arrowCursor;
inline EventRecord& eventRecord = shellState.eventRecord;

}  // namespace yox
