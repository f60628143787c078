/*
 * Registers the window class, builds the main window with its context, handlers and menu, and
 * takes it all down again. The steps meet in the shell state: registration leaves the class name
 * and screen size there, creation needs both, and closing uses the window and context that
 * creation stored. The window has to be closed before its class is unregistered, because a class
 * with a living window cannot be removed.
 */
#include "shell/main_window.h"

#include <cstdio>
#include <string>

#include "document/document_view.h"
#include "platform/core.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "render/page_renderer.h"
#include "shell/message_routing.h"
#include "shell/shell_state.h"
#include "support/runtime_error.h"

namespace yox {

using namespace win16;

namespace {

constexpr const char* WINDOW_TITLE = "The YOX-Viewer";
constexpr const char* WINDOW_CLASS_SUFFIX = "YoxViewer";
constexpr DWORD WINDOW_STYLE =
    WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE | WS_CLIPCHILDREN;
static_assert(WINDOW_STYLE == 0x12EF0000);
constexpr UINT WINDOW_CLASS_STYLE = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
static_assert(WINDOW_CLASS_STYLE == 0x002B);
constexpr UINT WINDOW_ICON_RESOURCE = 1;
constexpr INT WINDOW_TOP_MARGIN = 20;

std::string& className = shellState.className;
HDC& windowDC = shellState.windowDC;

}  // namespace

void registerWindowClass() {
  const HINSTANCE instance = platform::programInstance();
  // Room for four digits and the NUL: instance 0x0A3F makes the class name 0a3fYoxViewer.
  char hexDigits[5];
  std::snprintf(hexDigits, sizeof hexDigits, "%04x",
                static_cast<unsigned>(instance.value));
  className = std::string(hexDigits) + WINDOW_CLASS_SUFFIX;

  arrowCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);

  WNDCLASS wc{};
  wc.style = WINDOW_CLASS_STYLE;
  wc.lpfnWndProc = &mainWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, WINDOW_ICON_RESOURCE);
  // No class cursor: the routing sets the arrow over the client area.
  wc.hCursor = HCURSOR{};
  // A class brush may be given as a system colour index plus one; the added one keeps index 0
  // apart from "no brush".
  wc.hbrBackground = HBRUSH{static_cast<WORD>(COLOR_WINDOW + 1)};
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = className.c_str();
  // A failed registration shows itself when the window cannot be made.
  RegisterClass(&wc);

  RECT screen{};
  GetClientRect(GetDesktopWindow(), &screen);
  screenWidth = screen.right;
  screenHeight = screen.bottom;
}

void createMainWindow() {
  // The window takes the right half of the screen, with the margin above and below: 1024 by 768
  // gives left 512, top 20, width 512 and height 728.
  const HWND hwnd = CreateWindow(className.c_str(), WINDOW_TITLE, WINDOW_STYLE,
                                 static_cast<INT>(screenWidth / 2), WINDOW_TOP_MARGIN,
                                 static_cast<INT>(screenWidth / 2),
                                 static_cast<INT>(screenHeight - 2 * WINDOW_TOP_MARGIN),
                                 HWND{}, HMENU{}, platform::programInstance(), nullptr);
  if (!hwnd) raiseFatalError(ERROR_OUT_OF_MEMORY);

  // The class gives the window a context of its own, kept for its whole life.
  windowDC = GetDC(hwnd);
  if (!windowDC) raiseFatalError(ERROR_OUT_OF_MEMORY);

  SetScrollRange(hwnd, SB_VERT, 0, 1000, TRUE);
  SetWindowText(hwnd, WINDOW_TITLE);
  mainWindow = hwnd;

  // Handlers are keyed by the window handle, so they can be registered only once it exists;
  // messages sent during CreateWindow take the procedure's ordinary course.
  registerHandler(mainWindow, WM_PAINT, WM_PAINT, &onPaint);
  registerHandler(mainWindow, WM_VSCROLL, WM_VSCROLL, &handleVScroll);

  const HMENU menuBar = CreateMenu();
  const HMENU fileMenu = CreatePopupMenu();
  AppendMenu(fileMenu, MF_STRING, CMD_OPEN, "&Open");
  AppendMenu(fileMenu, MF_STRING, CMD_EXIT, "E&xit\tAlt+F4");
  AppendMenu(menuBar, MF_POPUP, fileMenu.value, "&File");
  SetMenu(mainWindow, menuBar);
}

void closeMainWindow() {
  // finishProgram closes the window and endProgram does so again; the handles cleared below make
  // the second call skip this block.
  if (IsWindow(mainWindow)) {
    // Whatever the paints left selected goes, but for the last font.
    releasePageObjects(windowDC);
    ReleaseDC(mainWindow, windowDC);
    DestroyWindow(mainWindow);
  }
  mainWindow = HWND{};
  windowDC = HDC{};
}

void unregisterWindowClass() {
  UnregisterClass(className.c_str(), platform::programInstance());
}
}  // namespace yox
