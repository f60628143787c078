// Drawing: device-context state, fonts, pens, brushes, text and lines.
#pragma once

#include "platform/types.h"

namespace win16 {

// Background modes, mapping modes, text alignment.
inline constexpr INT TRANSPARENT = 1;
inline constexpr INT OPAQUE = 2;
inline constexpr INT MM_TEXT = 1;
inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_TOP = 0;

// Pens.
inline constexpr INT PS_SOLID = 0;

// Stock objects.
inline constexpr INT WHITE_BRUSH = 0;
inline constexpr INT LTGRAY_BRUSH = 1;
inline constexpr INT GRAY_BRUSH = 2;
inline constexpr INT DKGRAY_BRUSH = 3;
inline constexpr INT BLACK_BRUSH = 4;
inline constexpr INT NULL_BRUSH = 5;
inline constexpr INT WHITE_PEN = 6;
inline constexpr INT BLACK_PEN = 7;
inline constexpr INT NULL_PEN = 8;
inline constexpr INT SYSTEM_FONT = 13;

// LOGFONT values.
inline constexpr INT FW_NORMAL = 400;
inline constexpr INT FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE OUT_CHARACTER_PRECIS = 2;
inline constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;

INT SetBkMode(HDC hdc, INT mode);
INT GetBkMode(HDC hdc);
INT SetMapMode(HDC hdc, INT mode);
UINT SetTextAlign(HDC hdc, UINT align);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);

// Current position: x in the low, y in the high 16 bits.
DWORD MoveTo(HDC hdc, INT x, INT y);
DWORD GetCurrentPosition(HDC hdc);
BOOL LineTo(HDC hdc, INT x, INT y);

// Width in the low, cell height in the high 16 bits. The count is 32-bit so
// that a run of 32,768 bytes or more is measured whole.
DWORD GetTextExtent(HDC hdc, const char* text, LONG count);
// The same measurement with 32-bit width and height.
BOOL GetTextExtentPoint(HDC hdc, const char* text, LONG count, SIZE* size);
// With TA_UPDATECP the text is drawn at the current position (x and y are
// not used) and the position advances by its width.
BOOL ExtTextOut(HDC hdc, INT x, INT y, UINT options, const RECT* rect, const char* text,
                LONG count, const INT* dx);

HFONT CreateFontIndirect(const LOGFONT* lf);
HPEN CreatePen(INT style, INT width, COLORREF color);
HGDIOBJ GetStockObject(INT object);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

}  // namespace win16
