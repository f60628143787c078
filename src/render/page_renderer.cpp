// The paint handler and the page layout: runs of text with word wrap, tab
// stops, line ends and the tags, all measured and placed through the device
// context's current position.
#include "render/page_renderer.h"

#include <algorithm>
#include <cstring>

#include "document/document_bytes.h"
#include "document/document_loader.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "render/markup.h"
#include "render/page_layout.h"
#include "render/render_state.h"
#include "render/text_style.h"

namespace yox {

using namespace win16;

namespace {

const std::uint8_t*& doc = renderState.doc;

PageReach& reach = renderState.lastPage;

const char* textAt(std::int32_t index) {
  return reinterpret_cast<const char*>(doc + index);
}

// Draws doc[runStart] up to doc[runEnd] at the current position, first moving
// to the next line when the run would pass the right limit. A moved run loses
// the one space it starts with; its width in the test included that space.
// Runs are measured with 32-bit counts and widths, so that neither a run of
// 32,768 bytes or more nor a very wide one wraps around.
std::int32_t drawRun(HDC hdc, INT leftMargin, std::int32_t runStart,
                     std::int32_t runEnd) {
  std::int32_t n = runEnd - runStart;
  if (n <= 0) return runStart;
  const POINT position = currentPosition(hdc);
  SIZE extent{};
  GetTextExtentPoint(hdc, textAt(runStart), n, &extent);
  if (position.x + extent.cx > pageRect.right) {
    moveToLineBelow(hdc, leftMargin, extent.cy);
    if (doc[runStart] == BYTE_SPACE) {
      ++runStart;
      --n;
    }
  }
  ExtTextOut(hdc, 0, 0, 0, nullptr, textAt(runStart), n, nullptr);
  return runStart + n;
}

// A byte that only lengthens the pending run: the layout acts on line ends,
// tabs, spaces and tags alone.
bool isOrdinary(std::uint8_t byte) {
  return byte != BYTE_CR && byte != BYTE_TAB && byte != BYTE_SPACE &&
         byte != BYTE_TAG_OPEN;
}

// The index of the first byte after the s-th line end (s > 0), or last + 1
// when the document has fewer line ends. Every paint further down than the
// first page counts its way there from byte 0, so the line ends are found
// with memchr rather than byte by byte.
std::int32_t findPageStart(std::int32_t last, INT s) {
  const std::uint8_t* const end = doc + last + 1;
  std::int32_t count = 0;
  for (const std::uint8_t* at = doc; at < end; ++at) {
    at = static_cast<const std::uint8_t*>(
        std::memchr(at, BYTE_CR, static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
    if (++count == s) {
      auto start = static_cast<std::int32_t>(at - doc) + 1;
      if (start <= last && doc[start] == BYTE_LF) ++start;
      return start;
    }
  }
  return last + 1;
}

}  // namespace

PageReach lastPageReach() { return reach; }

HandlerResult onPaint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)message, (void)wParam, (void)lParam;
  if (hwnd != mainWindow) return {};

  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  const HDC hdc = ps.hdc;
  if (documentBuffer.handle) {
    renderPage(hwnd, hdc, documentBuffer.handle, documentBuffer.length);
  }
  // This frees the pen of the last rule.
  releasePageObjects(hdc);
  EndPaint(hwnd, &ps);
  return {HandlerOutcome::Handled, 0};
}

void releasePageObjects(HDC hdc) {
  const HGDIOBJ replacedBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  DeleteObject(replacedBrush);
  const HGDIOBJ replacedPen = SelectObject(hdc, GetStockObject(WHITE_PEN));
  DeleteObject(replacedPen);
}

void renderPage(HWND hwnd, HDC hdc, HGLOBAL block, std::int32_t length) {
  GetClientRect(hwnd, &pageRect);
  pageRect.right = static_cast<INT>(pageRect.right - 2 * LAYOUT_LEFT_MARGIN);
  MoveTo(hdc, LAYOUT_LEFT_MARGIN, LAYOUT_FIRST_LINE);
  resetStyle();
  selectStyleFont(hdc);
  applyStyleColors(hdc, currentStyle);
  doc = static_cast<const std::uint8_t*>(GlobalLock(block));
  const std::int32_t last = length - 1;

  const INT s = GetScrollPos(hwnd, SB_VERT);
  const std::int32_t start = s <= 0 ? 0 : findPageStart(last, s);

  std::int32_t p = start;
  std::int32_t runStart = start;
  // The bytes before this index lie on lines that the page shows whole.
  std::int32_t wholeUpTo = start;
  // The current position's y. Only what draws or moves changes it, so an
  // ordinary byte, which only lengthens the pending run, does not read it
  // again.
  INT y = currentPosition(hdc).y;
  while (p <= last) {
    const std::int32_t byteStart = p;
    bool ordinary = false;
    switch (doc[p]) {
      case BYTE_TAB: {
        runStart = drawRun(hdc, LAYOUT_LEFT_MARGIN, runStart, p) + 1;
        const POINT position = currentPosition(hdc);
        MoveTo(hdc, nextTabStop(position.x), position.y);
        break;
      }
      case BYTE_CR: {
        runStart = drawRun(hdc, LAYOUT_LEFT_MARGIN, runStart, p) + 1;
        if (p < last && doc[p + 1] == BYTE_LF) {
          ++p;
          ++runStart;
        }
        startNextLine(hdc);
        resetStyle();
        selectStyleFont(hdc);
        applyStyleColors(hdc, baseStyle);
        break;
      }
      case BYTE_SPACE:
        // The space starts the next run instead of ending this one.
        runStart = drawRun(hdc, LAYOUT_LEFT_MARGIN, runStart, p);
        break;
      case BYTE_TAG_OPEN: {
        // The text before the tag keeps the style it was written in.
        runStart = drawRun(hdc, LAYOUT_LEFT_MARGIN, runStart, p);
        const TagRead tag = readTag(doc, p + 1, last);
        const std::int32_t end = applyTag(hdc, doc, last, tag.text, tag.end);
        p = end;
        runStart = end + 1;
        break;
      }
      default:
        // It stays in the pending run, and so do the ordinary bytes after
        // it, while the page goes on.
        ordinary = true;
        if (y <= pageRect.bottom) {
          while (p < last && isOrdinary(doc[p + 1])) ++p;
        }
        break;
    }
    if (ordinary) {
      if (y > pageRect.bottom) break;
      ++p;
      continue;
    }
    y = currentPosition(hdc).y;
    if (y > pageRect.bottom) break;
    // A line end passed (by itself or inside a tag) with its line's bottom
    // still on the page.
    const std::int32_t passed = std::min(p, last);
    for (std::int32_t i = byteStart; i <= passed; ++i) {
      if (doc[i] == BYTE_CR) wholeUpTo = passed + 1;
    }
    ++p;
  }
  drawRun(hdc, LAYOUT_LEFT_MARGIN, runStart, p);
  std::int32_t lineEnds = 0;
  for (std::int32_t i = start; i < wholeUpTo; ++i) lineEnds += doc[i] == BYTE_CR ? 1 : 0;
  reach.firstLineNotWhole = std::max<INT>(s, 0) + lineEnds;
  // The last line is whole when the page reached the document's end with
  // room below for it, or when it is empty.
  reach.documentEnded =
      p > last &&
      (wholeUpTo > last || currentPosition(hdc).y + lineAdvance(hdc) <= pageRect.bottom);
  GlobalUnlock(block);
  doc = nullptr;
}

}  // namespace yox
