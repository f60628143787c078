// The text style records and the fonts and colours made from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gdi.h"
#include "platform/heading_styles.h"
#include "platform/types.h"

namespace yox {

// How the next run of document text is drawn. The record begins with the
// platform's logical font, field for field, but with a longer face field, so
// that its first part can be handed to the font maker; the two colours follow
// the face field. Packing to two bytes puts textColor at byte 146 without a
// gap, as the record's fixed layout demands.
#pragma pack(push, 2)
struct TextStyle {
  win16::INT lfHeight;
  win16::INT lfWidth;
  win16::INT lfEscapement;
  win16::INT lfOrientation;
  win16::INT lfWeight;
  win16::BYTE lfItalic;
  win16::BYTE lfUnderline;
  win16::BYTE lfStrikeOut;
  win16::BYTE lfCharSet;
  win16::BYTE lfOutPrecision;
  win16::BYTE lfClipPrecision;
  win16::BYTE lfQuality;
  win16::BYTE lfPitchAndFamily;
  char lfFaceName[128];
  win16::COLORREF textColor;
  win16::COLORREF backColor;
};
#pragma pack(pop)
static_assert(sizeof(TextStyle) == 154);
static_assert(offsetof(TextStyle, lfHeight) == offsetof(win16::LOGFONT, lfHeight));
static_assert(offsetof(TextStyle, lfWidth) == offsetof(win16::LOGFONT, lfWidth));
static_assert(offsetof(TextStyle, lfEscapement) ==
              offsetof(win16::LOGFONT, lfEscapement));
static_assert(offsetof(TextStyle, lfOrientation) ==
              offsetof(win16::LOGFONT, lfOrientation));
static_assert(offsetof(TextStyle, lfWeight) == offsetof(win16::LOGFONT, lfWeight));
static_assert(offsetof(TextStyle, lfItalic) == offsetof(win16::LOGFONT, lfItalic));
static_assert(offsetof(TextStyle, lfUnderline) == offsetof(win16::LOGFONT, lfUnderline));
static_assert(offsetof(TextStyle, lfStrikeOut) == offsetof(win16::LOGFONT, lfStrikeOut));
static_assert(offsetof(TextStyle, lfCharSet) == offsetof(win16::LOGFONT, lfCharSet));
static_assert(offsetof(TextStyle, lfOutPrecision) ==
              offsetof(win16::LOGFONT, lfOutPrecision));
static_assert(offsetof(TextStyle, lfClipPrecision) ==
              offsetof(win16::LOGFONT, lfClipPrecision));
static_assert(offsetof(TextStyle, lfQuality) == offsetof(win16::LOGFONT, lfQuality));
static_assert(offsetof(TextStyle, lfPitchAndFamily) ==
              offsetof(win16::LOGFONT, lfPitchAndFamily));
static_assert(offsetof(TextStyle, lfFaceName) == 18);
static_assert(offsetof(TextStyle, textColor) == 146);
static_assert(offsetof(TextStyle, backColor) == 150);

// The three faces the format knows, each with the pitch and family that go
// with it.
inline constexpr std::string_view FACE_ARIAL = "Arial";
inline constexpr std::string_view FACE_TIMES = "Times New Roman";
inline constexpr std::string_view FACE_COURIER = "Courier New";
inline constexpr win16::BYTE PITCH_ARIAL =
    static_cast<win16::BYTE>(win16::VARIABLE_PITCH | win16::FF_SWISS);
inline constexpr win16::BYTE PITCH_TIMES =
    static_cast<win16::BYTE>(win16::VARIABLE_PITCH | win16::FF_ROMAN);
inline constexpr win16::BYTE PITCH_COURIER =
    static_cast<win16::BYTE>(win16::FIXED_PITCH | win16::FF_MODERN);
static_assert(PITCH_ARIAL == 34 && PITCH_TIMES == 18 && PITCH_COURIER == 49);

// The cell height of plain text: baseStyle's.
inline constexpr win16::INT STYLE_BASE_HEIGHT = 16;

// The font of a heading of `level` (1 to 6) over plain text `baseHeight`
// high: bold, and four pixels higher for each level above the sixth.
constexpr platform::HeadingStyle headingStyle(win16::INT baseHeight, int level) {
  return {static_cast<win16::INT>(baseHeight + 4 * (7 - level)), win16::FW_BOLD};
}

// The looks of the six headings over plain text, which the programs hand to
// the hosts that tell readers which lines are headings.
constexpr platform::HeadingStyles headingStyles() {
  std::array<platform::HeadingStyle, platform::HEADING_LEVELS> levels{};
  for (int level = 1; level <= platform::HEADING_LEVELS; ++level) {
    levels[static_cast<std::size_t>(level - 1)] = headingStyle(STYLE_BASE_HEIGHT, level);
  }
  return platform::HeadingStyles(levels);
}
static_assert(headingStyles().levelOf(40, win16::FW_BOLD) == 1 &&
              headingStyles().levelOf(20, win16::FW_BOLD) == 6);

// Prepares baseStyle, currentStyle and pageRect (run once at start-up).
void initStyles();

// Copies baseStyle over currentStyle, colours included.
void resetStyle();
// Makes a new font from currentStyle, selects it and deletes the one it
// replaces.
void selectStyleFont(win16::HDC hdc);
// The text and background colours of `style` become those of the context.
void applyStyleColors(win16::HDC hdc, const TextStyle& style);
// Text in the base background colour on the base text colour.
void applyInverseColors(win16::HDC hdc);
// One of the three faces, with its pitch and family, into currentStyle.
void setStyleFace(std::string_view face, win16::BYTE pitchAndFamily);
// The face and pitch and family of baseStyle back into currentStyle.
void restoreStyleFace();

}  // namespace yox
