// Basic types, handles and records of the 16-bit desktop platform that the
// viewer is written against. Widths are those of the original platform:
// coordinates and scroll values are signed 16-bit, the first message
// parameter is 16-bit, the second 32-bit, colours are 32-bit COLORREF.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win16 {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using INT = std::int16_t;
using LONG = std::int32_t;
using BOOL = std::int16_t;
using ATOM = std::uint16_t;
using WPARAM = std::uint16_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using COLORREF = std::uint32_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// A handle is an opaque 16-bit value of one kind. Kinds do not convert into
// each other, and no integer becomes a handle without saying so.
template <typename Kind>
struct Handle {
  WORD value = 0;
  constexpr explicit operator bool() const { return value != 0; }
  friend constexpr bool operator==(Handle, Handle) = default;
};

using HWND = Handle<struct WindowKind>;
using HDC = Handle<struct DeviceContextKind>;
using HMENU = Handle<struct MenuKind>;
using HINSTANCE = Handle<struct InstanceKind>;
using HICON = Handle<struct IconKind>;
using HCURSOR = Handle<struct CursorKind>;
using HGLOBAL = Handle<struct GlobalMemoryKind>;
// Fonts, pens and brushes share one handle space, as SelectObject and
// DeleteObject take any of them.
using HGDIOBJ = Handle<struct GdiObjectKind>;
using HFONT = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFFu); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>(v >> 16); }
constexpr DWORD MAKELONG(WORD low, WORD high) {
  return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}

struct POINT {
  INT x;
  INT y;
};
static_assert(sizeof(POINT) == 4);

struct RECT {
  INT left;
  INT top;
  INT right;
  INT bottom;
};
static_assert(sizeof(RECT) == 8);
static_assert(offsetof(RECT, right) == 4);

// Extent of a text run with 32-bit members, for runs too long for the
// 16-bit halves of GetTextExtent's result.
struct SIZE {
  LONG cx;
  LONG cy;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};
static_assert(offsetof(PAINTSTRUCT, hdc) == 0);

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  INT cbClsExtra;
  INT cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // a brush, or a system colour index + 1
  const char* lpszMenuName;
  const char* lpszClassName;
};

inline constexpr int LF_FACESIZE = 32;

// The logical font, field for field and without gaps: 18 bytes of numbers
// followed by the 32-byte face name.
struct LOGFONT {
  INT lfHeight;
  INT lfWidth;
  INT lfEscapement;
  INT lfOrientation;
  INT lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONT) == 50);
static_assert(offsetof(LOGFONT, lfWeight) == 8);
static_assert(offsetof(LOGFONT, lfItalic) == 10);
static_assert(offsetof(LOGFONT, lfPitchAndFamily) == 17);
static_assert(offsetof(LOGFONT, lfFaceName) == 18);

}  // namespace win16
