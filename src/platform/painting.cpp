// Invalid regions, the paint cycle and the handing out of device contexts.
#include <algorithm>

#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/drawing_trace.h"
#include "platform/user.h"

namespace win16 {

namespace {

bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top),
              std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

RECT bounds(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top),
              std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  platform::detail::Window* window = platform::detail::findWindow(hwnd);
  if (window == nullptr) return;
  const RECT client = platform::detail::clientRectOf(*window);
  const RECT part = rect != nullptr ? intersection(*rect, client) : client;
  platform::detail::UpdateRegion& update = window->update;
  if (isEmpty(part)) {
    if (update.rect && erase) update.erase = true;
    return;
  }
  update.rect = update.rect ? bounds(*update.rect, part) : part;
  if (erase) update.erase = true;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  using platform::detail::findWindow;
  platform::detail::Window* window = findWindow(hwnd);
  if (window == nullptr || ps == nullptr) return HDC{};
  const HDC hdc{
      window->ownDc != 0
          ? window->ownDc
          : platform::detail::createDc(platform::detail::DcKind::Paint, window->handle)};
  const RECT client = platform::detail::clientRectOf(*window);
  RECT paint{0, 0, 0, 0};
  if (window->update.rect) paint = intersection(*window->update.rect, client);
  if (isEmpty(paint)) paint = RECT{0, 0, 0, 0};
  const bool eraseWanted = window->update.rect && window->update.erase;
  window->update = platform::detail::UpdateRegion{};
  platform::detail::tracePaint(client.right, client.bottom, window->vscroll.pos);

  BOOL mustErase = FALSE;
  if (eraseWanted) {
    window->erasing = paint;
    const LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, hdc.value, 0);
    window = findWindow(hwnd);
    if (window != nullptr) window->erasing.reset();
    mustErase = erased == 0 ? TRUE : FALSE;
  }
  *ps = PAINTSTRUCT{};
  ps->hdc = hdc;
  ps->fErase = mustErase;
  ps->rcPaint = paint;
  return platform::detail::findDc(hdc) != nullptr ? hdc : HDC{};
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps == nullptr) return;
  if (const platform::detail::Window* window = platform::detail::findWindow(hwnd)) {
    if (platform::hasHost()) platform::host().present(window->host, ps->rcPaint);
  }
  const platform::detail::DeviceContext* dc = platform::detail::findDc(ps->hdc);
  if (dc != nullptr && dc->kind == platform::detail::DcKind::Paint) {
    platform::detail::destroyDc(ps->hdc.value);
  }
}

void UpdateWindow(HWND hwnd) {
  const platform::detail::Window* window = platform::detail::findWindow(hwnd);
  if (window != nullptr && window->update.rect) SendMessage(hwnd, WM_PAINT, 0, 0);
}

HDC GetDC(HWND hwnd) {
  using platform::detail::DcKind;
  if (!hwnd || hwnd.value == platform::detail::HANDLE_DESKTOP_WINDOW) {
    return HDC{platform::detail::createDc(DcKind::Common, 0)};
  }
  const platform::detail::Window* window = platform::detail::findWindow(hwnd);
  if (window == nullptr) return HDC{};
  if (window->ownDc != 0) return HDC{window->ownDc};
  return HDC{platform::detail::createDc(DcKind::Common, window->handle)};
}

// A window's own context stays with the window; releasing it changes nothing.
INT ReleaseDC(HWND /*hwnd*/, HDC hdc) {
  const platform::detail::DeviceContext* dc = platform::detail::findDc(hdc);
  if (dc == nullptr) return 0;
  if (dc->kind != platform::detail::DcKind::Own) platform::detail::destroyDc(hdc.value);
  return 1;
}

}  // namespace win16
