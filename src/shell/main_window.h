// The main window: its class, its making with menu and handlers, its end.
#pragma once

#include "document/document_state.h"
#include "platform/types.h"

namespace yox {

inline constexpr win16::UINT CMD_OPEN = 101;
inline constexpr win16::UINT CMD_EXIT = 109;

void registerWindowClass();
void createMainWindow();
void closeMainWindow();
void unregisterWindowClass();

}  // namespace yox
