// The posted-message queue, dispatch, and the entry points through which a
// host turns its input into messages.
#include <chrono>
#include <stdexcept>

#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/user.h"

namespace platform::detail {
namespace {

// Milliseconds from an unspecified start, so only differences have a meaning. The cast keeps the
// low 32 bits, which wrap after about 49.7 days.
DWORD tickCount() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool matches(const MSG& msg, HWND hwnd, UINT first, UINT last) {
  // A null filter lets every window's messages through, while a message posted to no window passes
  // only when there is no filter.
  if (hwnd && msg.hwnd != hwnd) return false;
  if (first == 0 && last == 0) return true;
  return msg.message >= first && msg.message <= last;
}

// The window that the next WM_PAINT goes to: the oldest one with an invalid
// region.
Window* nextInvalidWindow(HWND filter) {
  Window* best = nullptr;
  for (auto& [handle, window] : state().windows) {
    if (!window.update.rect) continue;
    if (filter && filter.value != handle) continue;
    if (best == nullptr || window.sequence < best->sequence) best = &window;
  }
  return best;
}

bool isKeyMessage(UINT message) {
  using namespace win16;
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR ||
         message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

// The character that a key makes, or 0 for a key that makes none.
char characterOf(WPARAM key) {
  using namespace win16;
  // The key code of a letter is its capital in ASCII and no shift state is known here, so 'A' (65)
  // becomes 'a' (97).
  if (key >= 'A' && key <= 'Z') return static_cast<char>(key - 'A' + 'a');
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  switch (key) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_TAB:
      return '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_BACK:
      return 0x08;
    default:
      return 0;
  }
}

}  // namespace
}  // namespace platform::detail

namespace win16 {

using platform::detail::findWindow;
using platform::detail::state;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is accepted and queued as it is; a handle that is not null has to name an
  // existing window.
  if (hwnd && findWindow(hwnd) == nullptr) return FALSE;
  state().posted.push_back(
      MSG{hwnd, message, wParam, lParam, platform::detail::tickCount(), POINT{0, 0}});
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  if (msg == nullptr) return FALSE;
  auto& s = state();
  for (;;) {
    if (s.host) s.host->deliverHeldInput();
    // Posted messages come before painting. The first match in queue order is taken, and those
    // passed over keep their places.
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
      if (!platform::detail::matches(*it, hwnd, first, last)) continue;
      *msg = *it;
      s.posted.erase(it);
      // The message is filled in for WM_QUIT too; the FALSE is what ends a program's message loop.
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    const bool paintWanted =
        (first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last);
    // WM_PAINT is made on the spot from the update region, which is not cleared here. Until
    // something clears it, calls that find no matching message return the same paint again.
    if (paintWanted) {
      if (platform::detail::Window* window = platform::detail::nextInvalidWindow(hwnd)) {
        *msg = MSG{HWND{window->handle},          WM_PAINT,   0, 0,
                   platform::detail::tickCount(), POINT{0, 0}};
        return TRUE;
      }
    }
    if (!s.host) throw std::logic_error("GetMessage would wait with no host installed");
    // What the wait brings may not match the filter, so the whole search starts over and may end
    // in another wait.
    s.host->waitForInput();
  }
}

// The character message goes to the head of the queue, so that it is the
// next one taken, right behind its key.
BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  UINT charMessage = 0;
  char c = 0;
  if (msg->message == WM_KEYDOWN) {
    c = platform::detail::characterOf(msg->wParam);
    charMessage = WM_CHAR;
  } else if (msg->message == WM_SYSKEYDOWN && msg->wParam >= 'A' && msg->wParam <= 'Z') {
    // With Alt held only letters make a character: Alt and F give WM_SYSCHAR with 'f', while Alt
    // and a digit give nothing.
    c = platform::detail::characterOf(msg->wParam);
    charMessage = WM_SYSCHAR;
  }
  if (c == 0) return FALSE;
  state().posted.push_front(MSG{msg->hwnd, charMessage,
                                static_cast<WPARAM>(static_cast<unsigned char>(c)),
                                msg->lParam, msg->time, msg->pt});
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr) return 0;
  const platform::detail::Window* window = findWindow(msg->hwnd);
  // If the window is gone by the time its message is taken, the message is dropped with a result
  // of 0.
  if (window == nullptr || window->proc == nullptr) return 0;
  return window->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const platform::detail::Window* window = findWindow(hwnd);
  if (window == nullptr || window->proc == nullptr) return 0;
  // Runs at once, ahead of everything in the queue. The window record is not touched after the
  // call, because the procedure may destroy the window.
  return window->proc(hwnd, message, wParam, lParam);
}

}  // namespace win16

namespace platform {

using win16::HWND;

void Core::postKey(HWND hwnd, win16::WPARAM virtualKey, bool altDown) {
  // A repeat count of 1 in the low word, as one press reports.
  const win16::LPARAM lParam = 1 | (altDown ? win16::KF_ALTDOWN_LPARAM : 0);
  // Only the press is posted, with no release after it. The character follows only if the program
  // passes the message to TranslateMessage.
  win16::PostMessage(hwnd, altDown ? win16::WM_SYSKEYDOWN : win16::WM_KEYDOWN, virtualKey,
                     lParam);
}

void Core::postMenuCommand(HWND hwnd, std::uint16_t id) {
  win16::PostMessage(hwnd, win16::WM_COMMAND, id, 0);
}

void Core::postCloseRequest(HWND hwnd) {
  // Nothing closes here: the request waits its turn in the queue, and the window procedure decides
  // what becomes of it.
  win16::PostMessage(hwnd, win16::WM_SYSCOMMAND, win16::SC_CLOSE, 0);
}

void Core::scrollAction(HWND hwnd, win16::WPARAM code, std::int16_t pos) {
  // Sent, not posted, so the scroll is handled before this returns. The cast to WORD keeps a
  // negative position out of the high word: -1 travels as 0xFFFF.
  win16::SendMessage(
      hwnd, win16::WM_VSCROLL, code,
      static_cast<win16::LPARAM>(win16::MAKELONG(static_cast<win16::WORD>(pos), 0)));
}

void Core::clientResized(HWND hwnd) {
  detail::Window* window = detail::findWindow(hwnd);
  if (window == nullptr || !detail::state().host) return;
  const ClientSize size = detail::state().host->clientSize(window->host);
  const ClientSize old = window->lastClient;
  // Stored before any message goes out, so that a resize reported from inside the window procedure
  // is compared with this size.
  window->lastClient = size;
  if ((window->classStyle & (win16::CS_HREDRAW | win16::CS_VREDRAW)) != 0) {
    // Either flag repaints the whole client area for a change in either direction, even when the
    // window shrinks.
    win16::InvalidateRect(hwnd, nullptr, win16::TRUE);
  } else if (size.width > old.width || size.height > old.height) {
    // Only what has newly come into view needs painting.
    const win16::RECT exposed{
        static_cast<win16::INT>(size.height > old.height ? 0 : old.width),
        static_cast<win16::INT>(size.width > old.width ? 0 : old.height), size.width,
        size.height};
    // Growing from 100 by 50 to 150 by 50 gives (100, 0, 150, 50), the strip at the right. Growing
    // in height alone gives the strip at the bottom, and growing in both gives the whole area, as
    // one rectangle cannot describe an L shape.
    win16::InvalidateRect(hwnd, &exposed, win16::TRUE);
  }
  win16::SendMessage(
      hwnd, win16::WM_SIZE, 0,
      static_cast<win16::LPARAM>(win16::MAKELONG(static_cast<win16::WORD>(size.width),
                                                 static_cast<win16::WORD>(size.height))));
}

bool Core::queryEndSession() {
  std::vector<win16::WORD> handles;
  // The handles are copied because a window procedure may create or destroy windows, which must
  // not happen to a map during a walk over it.
  for (const auto& entry : detail::state().windows) handles.push_back(entry.first);
  bool agreed = true;
  for (const win16::WORD handle : handles) {
    if (win16::SendMessage(HWND{handle}, win16::WM_QUERYENDSESSION, 0, 0) == 0) {
      // The loop goes on after a refusal, so that every window is asked.
      agreed = false;
    }
  }
  return agreed;
}

bool Core::hasPendingWork() const {
  if (!detail::state().posted.empty()) return true;
  // Together with the queue this is what an unfiltered GetMessage could return without waiting.
  return detail::nextInvalidWindow(HWND{}) != nullptr;
}

// Serves only what was pending when it was called, so that a window
// procedure that posts again cannot keep a dialog from returning.
void Core::pumpModal() {
  auto& s = detail::state();
  // The count is fixed at the start. The test for an empty queue is still needed, since a window
  // procedure may itself take messages and leave fewer than were counted.
  for (std::size_t n = s.posted.size(); n > 0 && !s.posted.empty(); --n) {
    const win16::MSG msg = s.posted.front();
    s.posted.pop_front();
    // Keys that arrive while a dialog is up are thrown away, not saved for the window behind it.
    if (detail::isKeyMessage(msg.message)) continue;
    win16::DispatchMessage(&msg);
  }
  std::vector<win16::WORD> invalid;
  for (const auto& [handle, window] : s.windows) {
    if (window.update.rect) invalid.push_back(handle);
  }
  for (const win16::WORD handle : invalid) {
    const detail::Window* window = detail::findWindow(HWND{handle});
    // Looked up and tested again, because painting an earlier window may have destroyed this one
    // or cleared its region. Each window is painted at most once here, even if it invalidates
    // itself while painting.
    if (window != nullptr && window->update.rect) {
      win16::SendMessage(HWND{handle}, win16::WM_PAINT, 0, 0);
    }
  }
}

}  // namespace platform
