/*
 * Starts the viewer without its command loop and scrolls it by message; the class must be
 * registered before startUp creates the window.
 */
#include "shell/one_page.h"

#include "platform/messages.h"
#include "platform/user.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "support/floating_point.h"

namespace yox {

using namespace win16;

void startViewer(std::string_view commandLine) {
  registerWindowClass();
  initFloatingPoint();
  startUp(commandLine);
}

void scrollToLine(std::int16_t position) {
  const auto thumb = static_cast<WORD>(position);
  // Sent, not posted, so the scroll request has been processed on return.
  SendMessage(mainWindow, WM_VSCROLL, SB_THUMBPOSITION,
              static_cast<LPARAM>(MAKELONG(thumb, 0)));
}

}  // namespace yox
