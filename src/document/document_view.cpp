#include "document/document_view.h"

#include <algorithm>
#include <optional>

#include "document/document_bytes.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace yox {

using namespace win16;
namespace {

constexpr std::int32_t SCROLL_LINE_STEP = 1;
constexpr std::int32_t SCROLL_PAGE_STEP = 10;
// The scroll bar holds signed 16-bit values; a longer document can be
// scrolled to its line 32,767 and no further.
constexpr std::int32_t SCROLL_MAX_POSITION = 32767;

// Line ends in front of the first NUL, or in the whole buffer without one.
std::int32_t countLineEnds(const std::uint8_t* bytes, std::int32_t length) {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    if (bytes[i] == BYTE_CR) ++count;
    if (bytes[i] == 0) break;
  }
  return count;
}

}  // namespace

void initDocumentView(HWND hwnd, HGLOBAL block, std::int32_t length) {
  // The window's own context keeps these settings for every later paint.
  const HDC hdc = GetDC(hwnd);
  SetBkMode(hdc, OPAQUE);
  SetMapMode(hdc, MM_TEXT);
  SetTextAlign(hdc, TA_UPDATECP);
  ReleaseDC(hwnd, hdc);

  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
  const std::int32_t lineEnds = countLineEnds(bytes, length);
  GlobalUnlock(block);

  const auto maxPos = static_cast<INT>(std::min(lineEnds, SCROLL_MAX_POSITION));
  SetScrollRange(hwnd, SB_VERT, 0, maxPos, FALSE);
  SetScrollPos(hwnd, SB_VERT, 0, TRUE);
  InvalidateRect(hwnd, nullptr, TRUE);
}

HandlerResult handleVScroll(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)message;
  INT minPos = 0;
  INT maxPos = 0;
  GetScrollRange(hwnd, SB_VERT, &minPos, &maxPos);
  // Widened to 32 bits, so that no step wraps around.
  const std::int32_t pos = GetScrollPos(hwnd, SB_VERT);
  const std::int32_t low = minPos;
  const std::int32_t high = maxPos;

  std::optional<std::int32_t> next;
  switch (wParam) {
    case SB_LINEUP:
      next = std::max(pos - SCROLL_LINE_STEP, low);
      break;
    case SB_LINEDOWN:
      next = std::min(pos + SCROLL_LINE_STEP, high);
      break;
    case SB_PAGEUP:
      next = std::max(pos - SCROLL_PAGE_STEP, low);
      break;
    case SB_PAGEDOWN:
      next = std::min(pos + SCROLL_PAGE_STEP, high);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      next = static_cast<INT>(LOWORD(static_cast<DWORD>(lParam)));
      break;
    case SB_TOP:
      next = 0;
      break;
    case SB_BOTTOM:
      next = high;
      break;
    default:
      break;
  }

  if (next && *next != pos) {
    SetScrollPos(hwnd, SB_VERT, static_cast<INT>(*next), TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return HandlerResult{HandlerOutcome::Handled, -1};
}

}  // namespace yox
