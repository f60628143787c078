// The two style records, the fonts made from them and the colours they set.
#include "render/text_style.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi.h"
#include "platform/user.h"
#include "render/render_state.h"

namespace yox {

using namespace win16;

namespace {

// A name goes to the start of the face field with one NUL behind it; the rest
// of the field keeps whatever it held. The three known names are far shorter
// than the field, but a name must still leave room for its NUL.
void copyFace(TextStyle& style, std::string_view name) {
  const std::size_t count = std::min(name.size(), sizeof(style.lfFaceName) - 1);
  std::memcpy(style.lfFaceName, name.data(), count);
  style.lfFaceName[count] = '\0';
}

}  // namespace

void initStyles() {
  std::memset(&baseStyle, 0, sizeof baseStyle);
  std::memset(&currentStyle, 0, sizeof currentStyle);

  baseStyle.lfHeight = STYLE_BASE_HEIGHT;
  baseStyle.lfWidth = 0;
  baseStyle.lfEscapement = 0;
  baseStyle.lfOrientation = 0;
  baseStyle.lfWeight = FW_NORMAL;
  baseStyle.lfItalic = 0;
  baseStyle.lfUnderline = 0;
  baseStyle.lfStrikeOut = 0;
  baseStyle.lfCharSet = ANSI_CHARSET;
  baseStyle.lfOutPrecision = OUT_CHARACTER_PRECIS;
  baseStyle.lfClipPrecision = CLIP_CHARACTER_PRECIS;
  baseStyle.lfQuality = PROOF_QUALITY;
  baseStyle.lfPitchAndFamily = PITCH_ARIAL;
  copyFace(baseStyle, FACE_ARIAL);
  baseStyle.textColor = GetSysColor(COLOR_WINDOWTEXT);
  baseStyle.backColor = GetSysColor(COLOR_WINDOW);

  std::memset(&pageRect, 0, sizeof pageRect);
}

void resetStyle() { std::memcpy(&currentStyle, &baseStyle, sizeof currentStyle); }

void selectStyleFont(HDC hdc) {
  // The font maker reads the numeric fields and the first LF_FACESIZE bytes
  // of the face field, which lie in the record exactly as in a LOGFONT.
  LOGFONT lf;
  std::memcpy(&lf, &currentStyle, offsetof(LOGFONT, lfFaceName));
  std::memcpy(lf.lfFaceName, currentStyle.lfFaceName, sizeof lf.lfFaceName);
  const HFONT font = CreateFontIndirect(&lf);
  const HGDIOBJ replaced = SelectObject(hdc, font);
  DeleteObject(replaced);
}

void applyStyleColors(HDC hdc, const TextStyle& style) {
  SetTextColor(hdc, style.textColor);
  SetBkColor(hdc, style.backColor);
}

void applyInverseColors(HDC hdc) {
  SetTextColor(hdc, baseStyle.backColor);
  SetBkColor(hdc, baseStyle.textColor);
}

void setStyleFace(std::string_view face, BYTE pitchAndFamily) {
  copyFace(currentStyle, face);
  currentStyle.lfPitchAndFamily = pitchAndFamily;
}

void restoreStyleFace() {
  const char* face = baseStyle.lfFaceName;
  const std::size_t length = static_cast<std::size_t>(
      std::find(face, face + sizeof baseStyle.lfFaceName, '\0') - face);
  copyFace(currentStyle, std::string_view(face, length));
  currentStyle.lfPitchAndFamily = baseStyle.lfPitchAndFamily;
}

}  // namespace yox
