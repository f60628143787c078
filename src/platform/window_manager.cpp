// Window classes, windows, the desktop window, icons and cursors.
#include <algorithm>

#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/user.h"

namespace platform::detail {

std::optional<COLORREF> backgroundColor(WORD background) {
  if (background >= 1 && background <= 31) {
    return state().host ? state().host->sysColor(background - 1) : COLORREF{0};
  }
  const GdiObject* brush = findObject(win16::HBRUSH{background});
  if (brush == nullptr || brush->kind != platform::detail::ObjectKind::Brush ||
      brush->isNull) {
    return std::nullopt;
  }
  return brush->color;
}

}  // namespace platform::detail

namespace win16 {

using platform::detail::findWindow;
using platform::detail::state;

ATOM RegisterClass(const WNDCLASS* wc) {
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      wc->lpszClassName[0] == '\0') {
    return 0;
  }
  const std::string key = platform::detail::foldClassName(wc->lpszClassName);
  if (state().classes.contains(key)) return 0;
  platform::detail::WindowClass cls;
  cls.name = wc->lpszClassName;
  cls.style = wc->style;
  cls.proc = wc->lpfnWndProc;
  cls.instance = wc->hInstance;
  cls.icon = wc->hIcon;
  cls.cursor = wc->hCursor;
  cls.background = wc->hbrBackground.value;
  state().classes.emplace(key, std::move(cls));
  return static_cast<ATOM>(0xC000u | (state().classes.size() & 0x3FFFu));
}

// A class goes only while no window of it is left, and only for the
// instance that registered it.
BOOL UnregisterClass(const char* className, HINSTANCE instance) {
  const std::string key = platform::detail::foldClassName(className);
  auto it = state().classes.find(key);
  if (it == state().classes.end() || it->second.instance != instance) return FALSE;
  const auto& windows = state().windows;
  const bool inUse = std::any_of(windows.begin(), windows.end(), [&](const auto& entry) {
    return entry.second.className == key;
  });
  if (inUse) return FALSE;
  state().classes.erase(it);
  return TRUE;
}

// Resources are not loaded from files; each identifier has a fixed handle of
// its own, so that the same resource always yields the same handle.
HICON LoadIcon(HINSTANCE /*instance*/, UINT resourceId) {
  if (resourceId == 0) return HICON{};
  return HICON{static_cast<WORD>(0x4000u | (resourceId & 0x3FFFu))};
}

HCURSOR LoadCursor(HINSTANCE /*instance*/, UINT resourceId) {
  if (resourceId == 0) return HCURSOR{};
  return HCURSOR{static_cast<WORD>(0x8000u | (resourceId & 0x7FFFu))};
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous{state().currentCursor};
  state().currentCursor = cursor.value;
  return previous;
}

HWND CreateWindow(const char* className, const char* windowName, DWORD style, INT x,
                  INT y, INT width, INT height, HWND /*parent*/, HMENU menu,
                  HINSTANCE /*instance*/, void* /*createParam*/) {
  auto& s = state();
  if (!s.host) return HWND{};
  const std::string key = platform::detail::foldClassName(className);
  const platform::detail::WindowClass* cls = platform::detail::findClass(key);
  if (cls == nullptr) return HWND{};
  const WORD handle =
      platform::detail::allocateHandle(s.nextWindow, WORD{0x0100}, s.windows);
  if (handle == 0) return HWND{};

  platform::detail::Window window;
  window.handle = handle;
  window.sequence = s.nextSequence++;
  window.className = key;
  window.classStyle = cls->style;
  window.proc = cls->proc;
  window.background = cls->background;
  window.style = style;
  window.x = x;
  window.y = y;
  window.width = width;
  window.height = height;
  window.title = windowName != nullptr ? windowName : "";
  if ((style & WS_VSCROLL) != 0) window.vscroll = platform::ScrollBarState{0, 100, 0};

  platform::WindowSpec spec;
  spec.title = window.title;
  spec.x = x;
  spec.y = y;
  spec.width = width;
  spec.height = height;
  spec.style = style;
  spec.classStyle = cls->style;
  spec.background =
      platform::detail::backgroundColor(cls->background).value_or(COLORREF{0x00FFFFFF});
  spec.hasIcon = static_cast<bool>(cls->icon);

  window.host = s.host->createWindow(spec);
  if (!window.host) return HWND{};
  window.lastClient = s.host->clientSize(window.host);
  const platform::HostWindow hostRef = window.host;
  const bool ownDc = (cls->style & CS_OWNDC) != 0;
  s.windows.emplace(handle, std::move(window));

  const HWND hwnd{handle};
  if (ownDc) {
    findWindow(hwnd)->ownDc =
        platform::detail::createDc(platform::detail::DcKind::Own, handle);
  }
  if ((style & WS_VSCROLL) != 0) {
    s.host->setScrollBar(hostRef, findWindow(hwnd)->vscroll);
  }
  if (menu) SetMenu(hwnd, menu);

  if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    return HWND{};
  }
  if (!IsWindow(hwnd)) return HWND{};
  if ((style & WS_VISIBLE) != 0) InvalidateRect(hwnd, nullptr, TRUE);
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  auto& s = state();
  platform::detail::Window* window = findWindow(hwnd);
  if (window == nullptr || window->destroying) return FALSE;
  window->destroying = true;
  SendMessage(hwnd, WM_DESTROY, 0, 0);

  window = findWindow(hwnd);
  if (window == nullptr) return TRUE;
  const platform::HostWindow hostRef = window->host;
  const WORD menu = window->menu;

  std::erase_if(s.posted, [&](const MSG& msg) { return msg.hwnd == hwnd; });
  std::vector<WORD> contexts;
  for (const auto& [dc, context] : s.dcs) {
    if (context.window == hwnd.value) contexts.push_back(dc);
  }
  for (const WORD dc : contexts) platform::detail::destroyDc(dc);
  if (menu != 0) platform::detail::destroyMenuTree(menu);
  s.windows.erase(hwnd.value);
  if (s.host) s.host->destroyWindow(hostRef);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (hwnd.value == platform::detail::HANDLE_DESKTOP_WINDOW) return TRUE;
  return findWindow(hwnd) != nullptr ? TRUE : FALSE;
}

void SetWindowText(HWND hwnd, const char* text) {
  platform::detail::Window* window = findWindow(hwnd);
  if (window == nullptr) return;
  window->title = text != nullptr ? text : "";
  if (state().host) state().host->setTitle(window->host, window->title);
}

void GetClientRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return;
  *rect = RECT{0, 0, 0, 0};
  if (hwnd.value == platform::detail::HANDLE_DESKTOP_WINDOW) {
    if (!state().host) return;
    const platform::ClientSize screen = state().host->screenSize();
    *rect = RECT{0, 0, screen.width, screen.height};
    return;
  }
  if (const platform::detail::Window* window = findWindow(hwnd)) {
    *rect = platform::detail::clientRectOf(*window);
  }
}

HWND GetDesktopWindow() { return HWND{platform::detail::HANDLE_DESKTOP_WINDOW}; }

COLORREF GetSysColor(INT index) {
  return state().host ? state().host->sysColor(index) : COLORREF{0};
}

}  // namespace win16

namespace platform {

win16::HWND Core::windowOf(HostWindow window) const {
  for (const auto& [handle, record] : detail::state().windows) {
    if (record.host == window) return win16::HWND{handle};
  }
  return win16::HWND{};
}

HostWindow Core::hostWindowOf(win16::HWND hwnd) const {
  const detail::Window* window = detail::findWindow(hwnd);
  return window != nullptr ? window->host : HostWindow{};
}

Core& core() {
  static Core instance;
  return instance;
}

void setDocumentName(win16::HWND hwnd, const std::string& name) {
  const detail::Window* window = detail::findWindow(hwnd);
  if (window != nullptr && detail::state().host) {
    detail::state().host->setDocumentName(window->host, name);
  }
}

}  // namespace platform
