// The default processing of window messages.
#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/user.h"

namespace win16 {

namespace {

LRESULT eraseBackground(HWND hwnd) {
  platform::detail::Window* window = platform::detail::findWindow(hwnd);
  if (window == nullptr) return 0;
  const std::optional<COLORREF> color =
      platform::detail::backgroundColor(window->background);
  if (!color) return 0;
  const RECT rect = window->erasing.value_or(platform::detail::clientRectOf(*window));
  if (rect.right > rect.left && rect.bottom > rect.top) {
    platform::host().fillRect(window->host, rect, *color);
  }
  return 1;
}

LRESULT hitTest(HWND hwnd, LPARAM lParam) {
  const platform::detail::Window* window = platform::detail::findWindow(hwnd);
  if (window == nullptr) return HTNOWHERE;
  const int px = static_cast<INT>(LOWORD(static_cast<DWORD>(lParam)));
  const int py = static_cast<INT>(HIWORD(static_cast<DWORD>(lParam)));
  const std::optional<POINT> origin = platform::host().clientOrigin(window->host);
  const int left = origin ? origin->x : window->x;
  const int top = origin ? origin->y : window->y;
  const RECT client = platform::detail::clientRectOf(*window);
  const bool inside =
      px >= left && px < left + client.right && py >= top && py < top + client.bottom;
  return inside ? HTCLIENT : HTNOWHERE;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (platform::detail::findWindow(hwnd) == nullptr) return 0;
  switch (message) {
    case WM_ERASEBKGND:
      return eraseBackground(hwnd);
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & KF_ALTDOWN_LPARAM) != 0) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_NCHITTEST:
      return hitTest(hwnd, lParam);
    case WM_QUERYENDSESSION:
      return 1;
    default:
      return 0;
  }
}

}  // namespace win16
