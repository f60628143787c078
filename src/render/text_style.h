// The text style records and the fonts and colours made from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gdi.h"
#include "platform/types.h"

namespace yox {

using namespace win16;

// How the next run of document text is drawn. The record begins with the
// platform's logical font, field for field, but with a longer face field, so
// that its first part can be handed to the font maker; the two colours follow
// the face field. Packing to two bytes puts textColor at byte 146 without a
// gap, as the record's fixed layout demands.
#pragma pack(push, 2)
struct TextStyle {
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
  char lfFaceName[128];
  COLORREF textColor;
  COLORREF backColor;
};
#pragma pack(pop)
static_assert(sizeof(TextStyle) == 154);
static_assert(offsetof(TextStyle, lfHeight) == offsetof(LOGFONT, lfHeight));
static_assert(offsetof(TextStyle, lfWidth) == offsetof(LOGFONT, lfWidth));
static_assert(offsetof(TextStyle, lfEscapement) == offsetof(LOGFONT, lfEscapement));
static_assert(offsetof(TextStyle, lfOrientation) == offsetof(LOGFONT, lfOrientation));
static_assert(offsetof(TextStyle, lfWeight) == offsetof(LOGFONT, lfWeight));
static_assert(offsetof(TextStyle, lfItalic) == offsetof(LOGFONT, lfItalic));
static_assert(offsetof(TextStyle, lfUnderline) == offsetof(LOGFONT, lfUnderline));
static_assert(offsetof(TextStyle, lfStrikeOut) == offsetof(LOGFONT, lfStrikeOut));
static_assert(offsetof(TextStyle, lfCharSet) == offsetof(LOGFONT, lfCharSet));
static_assert(offsetof(TextStyle, lfOutPrecision) == offsetof(LOGFONT, lfOutPrecision));
static_assert(offsetof(TextStyle, lfClipPrecision) == offsetof(LOGFONT, lfClipPrecision));
static_assert(offsetof(TextStyle, lfQuality) == offsetof(LOGFONT, lfQuality));
static_assert(offsetof(TextStyle, lfPitchAndFamily) ==
              offsetof(LOGFONT, lfPitchAndFamily));
static_assert(offsetof(TextStyle, lfFaceName) == 18);
static_assert(offsetof(TextStyle, textColor) == 146);
static_assert(offsetof(TextStyle, backColor) == 150);

// The three faces the format knows, each with the pitch and family that go
// with it.
inline constexpr std::string_view FACE_ARIAL = "Arial";
inline constexpr std::string_view FACE_TIMES = "Times New Roman";
inline constexpr std::string_view FACE_COURIER = "Courier New";
inline constexpr BYTE PITCH_ARIAL = static_cast<BYTE>(VARIABLE_PITCH | FF_SWISS);
inline constexpr BYTE PITCH_TIMES = static_cast<BYTE>(VARIABLE_PITCH | FF_ROMAN);
inline constexpr BYTE PITCH_COURIER = static_cast<BYTE>(FIXED_PITCH | FF_MODERN);
static_assert(PITCH_ARIAL == 34 && PITCH_TIMES == 18 && PITCH_COURIER == 49);

// The look of plain document text, fixed after initStyles.
extern TextStyle baseStyle;
// The working copy that tags change and line ends set back.
extern TextStyle currentStyle;
// The client area while a page is drawn; its right value is the right limit.
extern RECT pageRect;

// Prepares baseStyle, currentStyle and pageRect (run once at start-up).
void initStyles();

// Copies baseStyle over currentStyle, colours included.
void resetStyle();
// Makes a new font from currentStyle, selects it and deletes the one it
// replaces.
void selectStyleFont(HDC hdc);
// The text and background colours of `style` become those of the context.
void applyStyleColors(HDC hdc, const TextStyle& style);
// Text in the base background colour on the base text colour.
void applyInverseColors(HDC hdc);
// One of the three faces, with its pitch and family, into currentStyle.
void setStyleFace(std::string_view face, BYTE pitchAndFamily);
// The face and pitch and family of baseStyle back into currentStyle.
void restoreStyleFace();

}  // namespace yox
