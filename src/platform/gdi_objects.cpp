// Fonts, pens and brushes: the stock objects and those a program makes.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/gdi.h"

namespace platform::detail {

HostFont hostFontOf(GdiObject& font) {
  if (!font.hostFont && state().host)
    font.hostFont = state().host->createFont(font.logFont);
  return font.hostFont;
}

namespace {

// The system font is the bold 16-pixel face of the original platform.
LOGFONT systemFontDescription() {
  LOGFONT lf{};
  lf.lfHeight = 16;
  lf.lfWeight = win16::FW_BOLD;
  lf.lfCharSet = win16::ANSI_CHARSET;
  lf.lfPitchAndFamily = win16::VARIABLE_PITCH | win16::FF_SWISS;
  std::memcpy(lf.lfFaceName, "System", 7);
  return lf;
}

std::optional<GdiObject> stockDescription(INT index) {
  GdiObject object;
  object.stock = true;
  auto brush = [&](COLORREF color, bool isNull = false) {
    object.kind = platform::detail::ObjectKind::Brush;
    object.color = color;
    object.isNull = isNull;
    return object;
  };
  auto pen = [&](COLORREF color, bool isNull = false) {
    object.kind = platform::detail::ObjectKind::Pen;
    object.color = color;
    object.penWidth = 1;
    object.isNull = isNull;
    return object;
  };
  switch (index) {
    case win16::WHITE_BRUSH:
      return brush(0x00FFFFFF);
    case win16::LTGRAY_BRUSH:
      return brush(0x00C0C0C0);
    case win16::GRAY_BRUSH:
      return brush(0x00808080);
    case win16::DKGRAY_BRUSH:
      return brush(0x00404040);
    case win16::BLACK_BRUSH:
      return brush(0x00000000);
    case win16::NULL_BRUSH:
      return brush(0, true);
    case win16::WHITE_PEN:
      return pen(0x00FFFFFF);
    case win16::BLACK_PEN:
      return pen(0x00000000);
    case win16::NULL_PEN:
      return pen(0, true);
    case win16::SYSTEM_FONT:
      object.kind = platform::detail::ObjectKind::Font;
      object.logFont = systemFontDescription();
      return object;
    default:
      return std::nullopt;
  }
}

win16::HGDIOBJ addObject(GdiObject object) {
  auto& s = state();
  WORD handle = allocateHandle(s.nextObject, HANDLE_FIRST_OBJECT, s.objects);
  if (handle == 0) return win16::HGDIOBJ{};
  s.objects.emplace(handle, std::move(object));
  return win16::HGDIOBJ{handle};
}

bool isSelectedAnywhere(WORD handle) {
  const auto& dcs = state().dcs;
  return std::any_of(dcs.begin(), dcs.end(), [&](const auto& entry) {
    const DeviceContext& dc = entry.second;
    return dc.font == handle || dc.pen == handle || dc.brush == handle;
  });
}

}  // namespace
}  // namespace platform::detail

namespace win16 {

using platform::detail::state;

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (lf == nullptr || !platform::hasHost()) return HFONT{};
  platform::detail::GdiObject font;
  font.kind = platform::detail::ObjectKind::Font;
  font.logFont = *lf;
  font.hostFont = platform::host().createFont(*lf);
  if (!font.hostFont) return HFONT{};
  const HFONT handle = platform::detail::addObject(font);
  if (!handle) platform::host().deleteFont(font.hostFont);
  return handle;
}

HPEN CreatePen(INT style, INT width, COLORREF color) {
  platform::detail::GdiObject pen;
  pen.kind = platform::detail::ObjectKind::Pen;
  pen.penStyle = style;
  pen.penWidth = std::max(width, INT{0});
  pen.color = color;
  return platform::detail::addObject(pen);
}

HGDIOBJ GetStockObject(INT object) {
  const std::optional<platform::detail::GdiObject> description =
      platform::detail::stockDescription(object);
  if (!description) return HGDIOBJ{};
  const WORD handle =
      static_cast<WORD>(platform::detail::HANDLE_FIRST_STOCK_OBJECT + object);
  state().objects.try_emplace(handle, *description);
  return HGDIOBJ{handle};
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  platform::detail::DeviceContext* dc = platform::detail::findDc(hdc);
  const platform::detail::GdiObject* selected = platform::detail::findObject(object);
  if (dc == nullptr || selected == nullptr) return HGDIOBJ{};
  WORD* slot = nullptr;
  switch (selected->kind) {
    case platform::detail::ObjectKind::Font:
      slot = &dc->font;
      break;
    case platform::detail::ObjectKind::Pen:
      slot = &dc->pen;
      break;
    case platform::detail::ObjectKind::Brush:
      slot = &dc->brush;
      break;
  }
  return HGDIOBJ{std::exchange(*slot, object.value)};
}

// A stock object is never deleted; an object still selected into a context
// is refused, so that no context is left holding a dead handle.
BOOL DeleteObject(HGDIOBJ object) {
  auto it = state().objects.find(object.value);
  if (it == state().objects.end()) return FALSE;
  if (it->second.stock) return TRUE;
  if (platform::detail::isSelectedAnywhere(object.value)) return FALSE;
  const platform::HostFont hostFont = it->second.hostFont;
  if (state().lastObject == object.value) {
    state().lastObject = 0;
    state().lastObjectEntry = nullptr;
  }
  state().objects.erase(it);
  if (hostFont && platform::hasHost()) platform::host().deleteFont(hostFont);
  return TRUE;
}

}  // namespace win16
