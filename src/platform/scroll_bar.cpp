// The vertical scroll bar's state. The horizontal bar does not exist here:
// no window of this platform has one, so its calls change and report nothing.
#include <algorithm>

#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/user.h"

namespace win16 {

namespace {

platform::detail::Window* verticalBarOf(HWND hwnd, INT bar) {
  if (bar != SB_VERT) return nullptr;
  return platform::detail::findWindow(hwnd);
}

INT clampToRange(const platform::ScrollBarState& state, int pos) {
  const int low = std::min(state.minPos, state.maxPos);
  const int high = std::max(state.minPos, state.maxPos);
  return static_cast<INT>(std::clamp(pos, low, high));
}

void publish(platform::detail::Window& window, const platform::ScrollBarState& before) {
  const platform::ScrollBarState& now = window.vscroll;
  if (now.minPos == before.minPos && now.maxPos == before.maxPos &&
      now.pos == before.pos) {
    return;
  }
  if (platform::hasHost()) platform::host().setScrollBar(window.host, now);
}

}  // namespace

INT SetScrollPos(HWND hwnd, INT bar, INT pos, BOOL /*redraw*/) {
  platform::detail::Window* window = verticalBarOf(hwnd, bar);
  if (window == nullptr) return 0;
  const platform::ScrollBarState before = window->vscroll;
  window->vscroll.pos = clampToRange(window->vscroll, pos);
  publish(*window, before);
  return before.pos;
}

INT GetScrollPos(HWND hwnd, INT bar) {
  const platform::detail::Window* window = verticalBarOf(hwnd, bar);
  return window != nullptr ? window->vscroll.pos : INT{0};
}

void SetScrollRange(HWND hwnd, INT bar, INT minPos, INT maxPos, BOOL /*redraw*/) {
  platform::detail::Window* window = verticalBarOf(hwnd, bar);
  if (window == nullptr) return;
  const platform::ScrollBarState before = window->vscroll;
  window->vscroll.minPos = minPos;
  window->vscroll.maxPos = maxPos;
  window->vscroll.pos = clampToRange(window->vscroll, window->vscroll.pos);
  publish(*window, before);
}

void GetScrollRange(HWND hwnd, INT bar, INT* minPos, INT* maxPos) {
  const platform::detail::Window* window = verticalBarOf(hwnd, bar);
  if (minPos != nullptr) *minPos = window != nullptr ? window->vscroll.minPos : INT{0};
  if (maxPos != nullptr) *maxPos = window != nullptr ? window->vscroll.maxPos : INT{0};
}

}  // namespace win16
