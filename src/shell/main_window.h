// The main window: its class, its making with menu and handlers, its end.
#pragma once

#include "platform/types.h"

namespace yox {

using namespace win16;

inline constexpr UINT CMD_OPEN = 101;
inline constexpr UINT CMD_EXIT = 109;

extern HWND mainWindow;
extern INT screenWidth;
extern INT screenHeight;
// The standard arrow, shown while the pointer is over the client area.
extern HCURSOR arrowCursor;

void registerWindowClass();
void createMainWindow();
void closeMainWindow();
void unregisterWindowClass();

}  // namespace yox
