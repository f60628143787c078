#include "shell/main_window.h"

#include <cstdio>
#include <string>

#include "document/document_view.h"
#include "platform/core.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "render/page_renderer.h"
#include "shell/message_routing.h"
#include "shell/program_state.h"
#include "support/runtime_error.h"

namespace yox {

HWND mainWindow;
INT screenWidth = 0;
INT screenHeight = 0;
HCURSOR arrowCursor;

namespace {

constexpr const char* kWindowTitle = "The YOX-Viewer";
constexpr const char* kClassNameSuffix = "YoxViewer";
constexpr DWORD kWindowStyle =
    WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE | WS_CLIPCHILDREN;
static_assert(kWindowStyle == 0x12EF0000);
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
static_assert(kClassStyle == 0x002B);
constexpr UINT kIconResource = 1;
constexpr INT kTopMargin = 20;

// Unique to the running copy, so that copies side by side each have their
// own class.
std::string className;
HDC windowDC;

}  // namespace

void registerWindowClass() {
  const HINSTANCE instance = platform::programInstance();
  char hexDigits[5];
  std::snprintf(hexDigits, sizeof hexDigits, "%04x",
                static_cast<unsigned>(instance.value));
  className = std::string(hexDigits) + kClassNameSuffix;

  arrowCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);

  WNDCLASS wc{};
  wc.style = kClassStyle;
  wc.lpfnWndProc = &mainWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, kIconResource);
  // No class cursor: the routing sets the arrow over the client area.
  wc.hCursor = HCURSOR{};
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
  const HWND hwnd = CreateWindow(className.c_str(), kWindowTitle, kWindowStyle,
                                 static_cast<INT>(screenWidth / 2), kTopMargin,
                                 static_cast<INT>(screenWidth / 2),
                                 static_cast<INT>(screenHeight - 2 * kTopMargin), HWND{},
                                 HMENU{}, platform::programInstance(), nullptr);
  if (!hwnd) raiseFatalError(ERROR_OUT_OF_MEMORY);

  // The class gives the window a context of its own, kept for its whole life.
  windowDC = GetDC(hwnd);
  if (!windowDC) raiseFatalError(ERROR_OUT_OF_MEMORY);

  SetScrollRange(hwnd, SB_VERT, 0, 1000, TRUE);
  SetWindowText(hwnd, kWindowTitle);
  mainWindow = hwnd;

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
  if (IsWindow(mainWindow)) {
    // The stock objects take the place of whatever the paints left selected,
    // and the replaced pen and brush are deleted (stock ones stay).
    const HPEN oldPen = SelectObject(windowDC, GetStockObject(WHITE_PEN));
    DeleteObject(oldPen);
    const HBRUSH oldBrush = SelectObject(windowDC, GetStockObject(WHITE_BRUSH));
    DeleteObject(oldBrush);
    ReleaseDC(mainWindow, windowDC);
    DestroyWindow(mainWindow);
  }
  mainWindow = HWND{};
  windowDC = HDC{};
}

void unregisterWindowClass() {
  UnregisterClass(className.c_str(), platform::programInstance());
}

namespace testing {

void resetWindowState() {
  mainWindow = HWND{};
  windowDC = HDC{};
  screenWidth = 0;
  screenHeight = 0;
  arrowCursor = HCURSOR{};
  className.clear();
}

}  // namespace testing
}  // namespace yox
