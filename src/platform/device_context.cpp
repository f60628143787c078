// Device contexts: their state, text measurement and output, lines.
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/drawing_trace.h"
#include "platform/gdi.h"

namespace platform::detail {

WORD createDc(DcKind kind, WORD window) {
  auto& s = state();
  const WORD handle = allocateHandle(s.nextDc, WORD{0x0100}, s.dcs);
  if (handle == 0) return 0;
  DeviceContext dc;
  dc.handle = handle;
  dc.kind = kind;
  dc.window = window;
  dc.font = win16::GetStockObject(win16::SYSTEM_FONT).value;
  dc.pen = win16::GetStockObject(win16::BLACK_PEN).value;
  dc.brush = win16::GetStockObject(win16::WHITE_BRUSH).value;
  s.dcs.emplace(handle, dc);
  return handle;
}

void destroyDc(WORD handle) {
  State& s = state();
  if (s.lastDc == handle) {
    s.lastDc = 0;
    s.lastDcEntry = nullptr;
  }
  s.dcs.erase(handle);
}

namespace {

// Where a context draws: the host window of its window, or nowhere.
HostWindow targetOf(const DeviceContext& dc) {
  const Window* window = findWindow(win16::HWND{dc.window});
  return window != nullptr ? window->host : HostWindow{};
}

// Positions are 16-bit; a run wider than what is left of that range leaves
// the position at its edge rather than wrapping round to the far side.
INT saturate(std::int64_t value) {
  return static_cast<INT>(std::clamp<std::int64_t>(value, std::numeric_limits<INT>::min(),
                                                   std::numeric_limits<INT>::max()));
}

// Measures `count` bytes in the context's font; nothing for a bad call.
std::optional<TextExtent> measure(win16::HDC hdc, const char* text, win16::LONG count,
                                  HostFont* fontOut = nullptr) {
  DeviceContext* dc = findDc(hdc);
  if (dc == nullptr || count < 0 || (text == nullptr && count > 0) || !state().host) {
    return std::nullopt;
  }
  GdiObject* font = findObject(win16::HFONT{dc->font});
  if (font == nullptr) return std::nullopt;
  const HostFont hostFont = hostFontOf(*font);
  if (fontOut != nullptr) *fontOut = hostFont;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text),
                                            static_cast<std::size_t>(count));
  return state().host->measureText(hostFont, bytes);
}

}  // namespace
}  // namespace platform::detail

namespace win16 {

using platform::detail::findDc;

INT SetBkMode(HDC hdc, INT mode) {
  platform::detail::DeviceContext* dc = findDc(hdc);
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->bkMode, mode);
}

INT GetBkMode(HDC hdc) {
  const platform::detail::DeviceContext* dc = findDc(hdc);
  return dc != nullptr ? dc->bkMode : INT{0};
}

// Pixels are the only unit this platform draws in.
INT SetMapMode(HDC hdc, INT mode) {
  platform::detail::DeviceContext* dc = findDc(hdc);
  if (dc == nullptr || mode != MM_TEXT) return 0;
  return std::exchange(dc->mapMode, mode);
}

UINT SetTextAlign(HDC hdc, UINT align) {
  platform::detail::DeviceContext* dc = findDc(hdc);
  if (dc == nullptr) return 0;
  return std::exchange(dc->textAlign, align);
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  platform::detail::DeviceContext* dc = findDc(hdc);
  if (dc == nullptr) return 0;
  return std::exchange(dc->textColor, color);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  platform::detail::DeviceContext* dc = findDc(hdc);
  if (dc == nullptr) return 0;
  return std::exchange(dc->backColor, color);
}

DWORD MoveTo(HDC hdc, INT x, INT y) {
  platform::detail::DeviceContext* dc = findDc(hdc);
  if (dc == nullptr) return 0;
  const DWORD previous = MAKELONG(static_cast<WORD>(dc->x), static_cast<WORD>(dc->y));
  dc->x = x;
  dc->y = y;
  return previous;
}

DWORD GetCurrentPosition(HDC hdc) {
  const platform::detail::DeviceContext* dc = findDc(hdc);
  if (dc == nullptr) return 0;
  return MAKELONG(static_cast<WORD>(dc->x), static_cast<WORD>(dc->y));
}

BOOL LineTo(HDC hdc, INT x, INT y) {
  platform::detail::DeviceContext* dc = findDc(hdc);
  if (dc == nullptr) return FALSE;
  const platform::detail::GdiObject* pen = platform::detail::findObject(HPEN{dc->pen});
  if (pen != nullptr && !pen->isNull) {
    const platform::HostWindow target = platform::detail::targetOf(*dc);
    if (target && platform::hasHost()) {
      platform::host().drawLine(
          target, platform::LineDraw{dc->x, dc->y, x, y, std::max(pen->penWidth, INT{1}),
                                     pen->color});
    }
    platform::detail::traceLine(dc->x, dc->y, x, y, pen->penWidth, pen->color);
  }
  dc->x = x;
  dc->y = y;
  return TRUE;
}

DWORD GetTextExtent(HDC hdc, const char* text, LONG count) {
  const std::optional<platform::TextExtent> extent =
      platform::detail::measure(hdc, text, count);
  if (!extent) return 0;
  return MAKELONG(static_cast<WORD>(extent->width), static_cast<WORD>(extent->height));
}

BOOL GetTextExtentPoint(HDC hdc, const char* text, LONG count, SIZE* size) {
  const std::optional<platform::TextExtent> extent =
      platform::detail::measure(hdc, text, count);
  if (!extent || size == nullptr) return FALSE;
  *size = SIZE{extent->width, extent->height};
  return TRUE;
}

// Options, clipping rectangle and character spacing are not used: the
// system draws with none of them.
BOOL ExtTextOut(HDC hdc, INT x, INT y, UINT /*options*/, const RECT* /*rect*/,
                const char* text, LONG count, const INT* /*dx*/) {
  platform::detail::DeviceContext* dc = findDc(hdc);
  if (dc == nullptr || count < 0) return FALSE;
  if (count == 0) return TRUE;
  platform::HostFont hostFont;
  const std::optional<platform::TextExtent> extent =
      platform::detail::measure(hdc, text, count, &hostFont);
  if (!extent) return FALSE;
  const bool updateCp = (dc->textAlign & TA_UPDATECP) != 0;
  const INT ox = updateCp ? dc->x : x;
  const INT oy = updateCp ? dc->y : y;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text),
                                            static_cast<std::size_t>(count));
  const platform::HostWindow target = platform::detail::targetOf(*dc);
  if (target) {
    platform::host().drawText(
        target,
        platform::TextDraw{hostFont, ox, oy, bytes, *extent, dc->textColor, dc->backColor,
                           dc->bkMode == OPAQUE ? platform::BackgroundMode::Opaque
                                                : platform::BackgroundMode::Transparent});
  }
  // The host may have called back into the core; look the context up again.
  dc = findDc(hdc);
  if (dc == nullptr) return TRUE;
  const platform::detail::GdiObject* font = platform::detail::findObject(HFONT{dc->font});
  if (font == nullptr) return TRUE;
  if (platform::detail::traceOn()) {
    platform::detail::traceText(ox, oy, *extent, bytes, font->logFont, dc->textColor,
                                dc->backColor);
  }
  if (updateCp) dc->x = platform::detail::saturate(std::int64_t{ox} + extent->width);
  return TRUE;
}

}  // namespace win16
