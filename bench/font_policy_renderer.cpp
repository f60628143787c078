/*
 * Paints one page of a marked-up document through GDI calls under one of two font policies.
 * paintWithPolicy sets the policy and brackets the paint; renderPageWithPolicy walks the bytes and
 * cuts them into runs at tabs, line ends, blanks and tags, with drawRun placing each run and
 * applyTagWithPolicy changing the style. Font changes within the page go through selectFont, where
 * the policies part. The style, page rectangle, policy and document pointer are globals, so one
 * paint must end before another starts, and doc may be read only while renderPageWithPolicy holds
 * the lock.
 */
#include "font_policy_renderer.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "document/document_loader.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "render/markup.h"
#include "render/number_reader.h"
#include "render/page_layout.h"
#include "render/render_state.h"
#include "render/text_style.h"

namespace yox::bench {

using namespace win16;

namespace {

constexpr std::uint8_t BYTE_TAB = 9;
constexpr std::uint8_t BYTE_LF = 10;
constexpr std::uint8_t BYTE_CR = 13;
constexpr std::uint8_t BYTE_SPACE = 32;
constexpr std::uint8_t BYTE_TAG_OPEN = '<';

// Packs the first four bytes, lowest first, so that tags can be switch labels: "H1" gives 0x3148.
// Later bytes do not count, so "FONT=R" matches "FONT", while a shorter name must match whole, its
// upper bytes being zero.
constexpr std::int32_t codeOf(std::string_view text) {
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < 4 && i < text.size(); ++i) {
    code |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i])) << (8 * i);
  }
  return static_cast<std::int32_t>(code);
}

struct KeptFont {
  LOGFONT logFont;
  HFONT font;
};
// Owns its fonts from one paint to the next, until releaseKeptFonts, so a later page finds those
// an earlier one made.
std::vector<KeptFont> keptFonts;

FontPolicy policy = FontPolicy::MakeAndDelete;
const std::uint8_t* doc = nullptr;

LOGFONT logFontOfStyle() {
  LOGFONT lf;
  // The fields ahead of the face name are copied as one block, so currentStyle must lay them out
  // as LOGFONT does. Padding among them is copied too, which matters to the memcmp in keptFont.
  std::memcpy(&lf, &currentStyle, offsetof(LOGFONT, lfFaceName));
  std::memcpy(lf.lfFaceName, currentStyle.lfFaceName, sizeof lf.lfFaceName);
  return lf;
}

// The kept font of a description, made on first use. A page uses a few
// dozen descriptions at most, so a list searched from the front serves.
HFONT keptFont(const LOGFONT& lf) {
  for (const KeptFont& kept : keptFonts) {
    if (std::memcmp(&kept.logFont, &lf, sizeof lf) == 0) return kept.font;
  }
  const HFONT font = CreateFontIndirect(&lf);
  keptFonts.push_back(KeptFont{lf, font});
  return font;
}

void selectFont(HDC hdc) {
  const LOGFONT lf = logFontOfStyle();
  if (policy == FontPolicy::Keep) {
    SelectObject(hdc, keptFont(lf));
    return;
  }
  const HFONT font = CreateFontIndirect(&lf);
  // The new font goes in before the old one is deleted, because a GDI object must not be deleted
  // while a device context has it selected.
  const HGDIOBJ replaced = SelectObject(hdc, font);
  DeleteObject(replaced);
}

// Positions count from 1: in "COLOR=$" position 7 is the '$'. Position 0 must not be passed, as
// position - 1 would wrap around; one past the end gives an empty view.
std::string_view attribute(std::string_view text, std::size_t position,
                           std::size_t length) {
  if (position > text.size()) return {};
  return text.substr(position - 1, length);
}

char attributeByte(std::string_view text, std::size_t position) {
  const std::string_view bytes = attribute(text, position, 1);
  return bytes.empty() ? '\0' : bytes[0];
}

// Drops whatever stands between the closing tag and the line end, and takes in the CR and LF
// itself so that the main loop does not advance a second line. Returns the last byte consumed, or
// last + 1 when no CR follows.
std::int32_t endHeading(HDC hdc, std::int32_t last, std::int32_t end) {
  while (end <= last && doc[end] != BYTE_CR) ++end;
  if (end < last && doc[end + 1] == BYTE_LF) ++end;
  const POINT position = currentPosition(hdc);
  // The move comes before the font change, so lineAdvance is asked while the heading's font is
  // still selected.
  MoveTo(hdc, LAYOUT_LEFT_MARGIN, static_cast<INT>(position.y + lineAdvance(hdc)));
  currentStyle.lfHeight = baseStyle.lfHeight;
  currentStyle.lfWeight = FW_NORMAL;
  selectFont(hdc);
  return end;
}

void drawRule(HDC hdc) {
  const POINT position = currentPosition(hdc);
  const INT y = static_cast<INT>(position.y + lineAdvance(hdc));
  MoveTo(hdc, LAYOUT_LEFT_MARGIN, y);
  const HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
  // The new pen stays selected after the rule; the next rule deletes it, or paintWithPolicy does
  // at the end of the paint.
  DeleteObject(SelectObject(hdc, pen));
  LineTo(hdc, pageRect.right, y);
}

// Returns the index of the last byte that the tag used up: the end passed in, except for a closed
// heading, which runs on through its line end.
std::int32_t applyTagWithPolicy(HDC hdc, std::int32_t last, std::string_view text,
                                std::int32_t end) {
  switch (codeOf(text)) {
    case codeOf("<"):
      // The layout depends on the device context having TA_UPDATECP alignment: text is then drawn
      // at the current position and moves it on, and the coordinates 0, 0 are ignored.
      ExtTextOut(hdc, 0, 0, 0, nullptr, "<", 1, nullptr);
      break;
    case codeOf("COLO"):
      switch (attributeByte(text, 7)) {
        case '$':
          if (const auto color = readNumber(attribute(text, 7, 7))) {
            SetTextColor(hdc, static_cast<COLORREF>(*color));
          }
          break;
        case 'K':
          if (const auto color = readNumber(attribute(text, 9, 7))) {
            SetBkColor(hdc, static_cast<COLORREF>(*color));
          }
          break;
        case 'I':
          applyInverseColors(hdc);
          break;
        default:
          break;
      }
      break;
    case codeOf("/COL"):
      applyStyleColors(hdc, baseStyle);
      break;
    case codeOf("H1"):
    case codeOf("H2"):
    case codeOf("H3"):
    case codeOf("H4"):
    case codeOf("H5"):
    case codeOf("H6"):
      // H1 adds 4 * 6 = 24 to the base height and H6 adds 4.
      currentStyle.lfHeight =
          static_cast<INT>(baseStyle.lfHeight + 4 * (7 - (text[1] - '0')));
      currentStyle.lfWeight = FW_BOLD;
      selectFont(hdc);
      break;
    case codeOf("/H"):
      return endHeading(hdc, last, end);
    case codeOf("FONT"):
      switch (attributeByte(text, 6)) {
        case 'R':
          setStyleFace(FACE_TIMES, PITCH_TIMES);
          break;
        case 'S':
          setStyleFace(FACE_ARIAL, PITCH_ARIAL);
          break;
        case 'T':
          setStyleFace(FACE_COURIER, PITCH_COURIER);
          break;
        default:
          // An unknown letter leaves the style as it was, so no font is selected or made for it.
          return end;
      }
      selectFont(hdc);
      break;
    case codeOf("/FON"):
      restoreStyleFace();
      selectFont(hdc);
      break;
    case codeOf("B"):
      currentStyle.lfWeight = FW_BOLD;
      selectFont(hdc);
      break;
    case codeOf("/B"):
      // Bold and headings share this field, so closing bold inside a heading also ends the
      // heading's own weight.
      currentStyle.lfWeight = FW_NORMAL;
      selectFont(hdc);
      break;
    case codeOf("I"):
      currentStyle.lfItalic = 1;
      selectFont(hdc);
      break;
    case codeOf("/I"):
      currentStyle.lfItalic = 0;
      selectFont(hdc);
      break;
    case codeOf("UL"):
      currentStyle.lfUnderline = 1;
      selectFont(hdc);
      break;
    case codeOf("/UL"):
      currentStyle.lfUnderline = 0;
      selectFont(hdc);
      break;
    case codeOf("STRI"):
      currentStyle.lfStrikeOut = 1;
      selectFont(hdc);
      break;
    case codeOf("/STR"):
      currentStyle.lfStrikeOut = 0;
      selectFont(hdc);
      break;
    case codeOf("LINE"):
      drawRule(hdc);
      break;
    default:
      break;
  }
  return end;
}

std::int32_t drawRun(HDC hdc, std::int32_t runStart, std::int32_t runEnd) {
  std::int32_t n = runEnd - runStart;
  // The count can be negative: when the main loop stops at the page's bottom just after a tag,
  // runStart is already one past p.
  if (n <= 0) return runStart;
  const POINT position = currentPosition(hdc);
  SIZE extent{};
  GetTextExtentPoint(hdc, reinterpret_cast<const char*>(doc + runStart), n, &extent);
  // The run moves down whole when it would pass the right edge. The blank that opens it was
  // measured with it, but is dropped so that the new line starts flush at the margin.
  if (position.x + extent.cx > pageRect.right) {
    MoveTo(hdc, LAYOUT_LEFT_MARGIN, static_cast<INT>(position.y + extent.cy));
    if (doc[runStart] == BYTE_SPACE) {
      ++runStart;
      --n;
    }
  }
  ExtTextOut(hdc, 0, 0, 0, nullptr, reinterpret_cast<const char*>(doc + runStart), n,
             nullptr);
  return runStart + n;
}

// Finds the byte after the CR numbered s, counting from 1, and after its LF if there is one. In
// "a\r\nb" with s = 1 the CR is at 1 and the page starts at 3. With too few CRs the result is last
// + 1 and nothing is drawn.
std::int32_t findPageStart(std::int32_t last, INT s) {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i <= last; ++i) {
    if (doc[i] != BYTE_CR) continue;
    if (++count == s) {
      std::int32_t start = i + 1;
      if (start <= last && doc[start] == BYTE_LF) ++start;
      return start;
    }
  }
  return last + 1;
}

void renderPageWithPolicy(HWND hwnd, HDC hdc, HGLOBAL block, std::int32_t length) {
  GetClientRect(hwnd, &pageRect);
  pageRect.right = static_cast<INT>(pageRect.right - 2 * LAYOUT_LEFT_MARGIN);
  MoveTo(hdc, LAYOUT_LEFT_MARGIN, LAYOUT_FIRST_LINE);
  resetStyle();
  selectFont(hdc);
  applyStyleColors(hdc, currentStyle);
  doc = static_cast<const std::uint8_t*>(GlobalLock(block));
  const std::int32_t last = length - 1;
  const INT s = GetScrollPos(hwnd, SB_VERT);
  const std::int32_t start = s <= 0 ? 0 : findPageStart(last, s);

  std::int32_t p = start;
  std::int32_t runStart = start;
  while (p <= last) {
    switch (doc[p]) {
      case BYTE_TAB: {
        runStart = drawRun(hdc, runStart, p) + 1;
        const POINT position = currentPosition(hdc);
        MoveTo(hdc, nextTabStop(position.x), position.y);
        break;
      }
      case BYTE_CR: {
        runStart = drawRun(hdc, runStart, p) + 1;
        if (p < last && doc[p + 1] == BYTE_LF) {
          ++p;
          ++runStart;
        }
        const POINT position = currentPosition(hdc);
        // The advance is taken before resetStyle and selectFont, while the finished line's last
        // font is still selected.
        MoveTo(hdc, LAYOUT_LEFT_MARGIN, static_cast<INT>(position.y + lineAdvance(hdc)));
        resetStyle();
        selectFont(hdc);
        applyStyleColors(hdc, baseStyle);
        break;
      }
      case BYTE_SPACE:
        // The blank is not skipped but opens the next run, so words are measured one by one and
        // lines break between them.
        runStart = drawRun(hdc, runStart, p);
        break;
      case BYTE_TAG_OPEN: {
        runStart = drawRun(hdc, runStart, p);
        const TagRead tag = readTag(doc, p + 1, last);
        const std::int32_t end = applyTagWithPolicy(hdc, last, tag.text, tag.end);
        // The increment at the loop's foot then lands on the first byte after the tag, where the
        // next run starts.
        p = end;
        runStart = end + 1;
        break;
      }
      default:
        break;
    }
    if (currentPosition(hdc).y > pageRect.bottom) break;
    ++p;
  }
  // Draws the run that the document's end cut off, as no delimiter closed it. After a stop at the
  // page's bottom there is nothing left to draw here.
  drawRun(hdc, runStart, p);
  GlobalUnlock(block);
  doc = nullptr;
}

}  // namespace

void paintWithPolicy(HWND hwnd, FontPolicy fontPolicy) {
  policy = fontPolicy;
  InvalidateRect(hwnd, nullptr, TRUE);
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  const HDC hdc = ps.hdc;
  // The font that the last page left selected was made by whoever drew that
  // page; it goes now, as the first font of a page replaces it in the viewer.
  if (policy == FontPolicy::Keep)
    DeleteObject(SelectObject(hdc, GetStockObject(SYSTEM_FONT)));
  if (documentBuffer.handle) {
    renderPageWithPolicy(hwnd, hdc, documentBuffer.handle, documentBuffer.length);
  }
  // A kept font stays alive after the paint, so the stock font goes in
  // before the page's last one would be deleted with the stock brush and pen.
  if (policy == FontPolicy::Keep) SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  DeleteObject(SelectObject(hdc, GetStockObject(WHITE_BRUSH)));
  DeleteObject(SelectObject(hdc, GetStockObject(WHITE_PEN)));
  EndPaint(hwnd, &ps);
}

// Must not run while a kept font is selected; paintWithPolicy ensures this by leaving the stock
// font in. The list is emptied so that keptFont cannot hand out a deleted handle.
void releaseKeptFonts() {
  for (const KeptFont& kept : keptFonts) DeleteObject(kept.font);
  keptFonts.clear();
}

}  // namespace yox::bench
