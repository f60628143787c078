#include "shell/main_program.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "document/document_file.h"
#include "document/document_loader.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "render/text_style.h"
#include "shell/main_window.h"
#include "shell/message_routing.h"
#include "shell/one_page.h"
#include "shell/shell_state.h"
#include "support/floating_point.h"
#include "support/runtime_error.h"

namespace yox {

using namespace win16;

namespace {

constexpr std::uint8_t STATUS_NEEDS_386 = 255;

struct NavigationKey {
  WPARAM virtualKey;
  WPARAM scrollCode;
};

// Left scrolls like Up and Right like Down; every other key is ignored.
constexpr NavigationKey NAVIGATION_KEYS[] = {
    {VK_PRIOR, SB_PAGEUP},   {VK_NEXT, SB_PAGEDOWN}, {VK_END, SB_BOTTOM},
    {VK_HOME, SB_TOP},       {VK_LEFT, SB_LINEUP},   {VK_UP, SB_LINEUP},
    {VK_RIGHT, SB_LINEDOWN}, {VK_DOWN, SB_LINEDOWN},
};

std::optional<WPARAM> scrollCodeFor(WPARAM virtualKey) {
  for (const NavigationKey& key : NAVIGATION_KEYS) {
    if (key.virtualKey == virtualKey) return key.scrollCode;
  }
  return std::nullopt;
}

void checkProcessor() {
  if ((GetWinFlags() & WF_CPU286) != 0) {
    MessageBox(HWND{}, "Need 386 or better", nullptr, MB_OK | MB_ICONSTOP);
    endProgram(STATUS_NEEDS_386);
  }
}

}  // namespace

void programEntry(std::string_view commandLine) {
  startViewer(commandLine);
  commandLoop();
  finishProgram();
}

void startUp(std::string_view commandLine) {
  // From here on a run-time error ends through the orderly end.
  installProgramEnd(&endProgram);
  checkProcessor();
  createMainWindow();
  initStyles();
  // The whole text up to its end is one name: blanks and quotes belong to it.
  documentName = std::string(commandLine.substr(0, commandLine.find('\0')));
  if (!documentName.empty()) loadDocument();
}

void commandLoop() {
  for (;;) {
    waitForEvent();
    if (eventRecord.message == WM_COMMAND) {
      switch (eventRecord.wParam) {
        case CMD_OPEN:
          askDocumentName();
          loadDocument();
          break;
        case CMD_EXIT:
          exitRequested = 0xFF;
          break;
        default:
          break;
      }
    } else if (eventRecord.message == WM_KEYDOWN) {
      // The scroll request goes through the queue, so keys and scroll
      // requests are served strictly in the order they came.
      if (const std::optional<WPARAM> code = scrollCodeFor(eventRecord.wParam)) {
        PostMessage(mainWindow, WM_VSCROLL, *code, 0);
      }
    }
    if (eventRecord.kind == EVENT_CLOSE || exitRequested != 0) return;
  }
}

void finishProgram() {
  releaseDocument();
  closeMainWindow();
  endProgram(0);
}

void endProgram(std::uint8_t status) {
  closeMainWindow();
  unregisterWindowClass();
  closeDocumentFile();
  shutdownFloatingPoint();
  endProcess(status);
}
}  // namespace yox
