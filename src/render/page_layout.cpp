// Reading the layout cursor and the line advance back from the device context.
#include "render/page_layout.h"

#include <algorithm>
#include <limits>

#include "platform/gdi.h"

namespace yox {

using namespace win16;

INT clampCoordinate(std::int32_t value) {
  return static_cast<INT>(std::clamp<std::int32_t>(value, std::numeric_limits<INT>::min(),
                                                   std::numeric_limits<INT>::max()));
}

POINT currentPosition(HDC hdc) {
  const DWORD position = GetCurrentPosition(hdc);
  return POINT{static_cast<INT>(LOWORD(position)), static_cast<INT>(HIWORD(position))};
}

INT nextTabStop(INT x) {
  constexpr int firstStop = LAYOUT_LEFT_MARGIN + LAYOUT_TAB_SPACING;
  if (x < firstStop) return static_cast<INT>(firstStop);
  const int k = (x - LAYOUT_LEFT_MARGIN) / LAYOUT_TAB_SPACING + 1;
  return clampCoordinate(LAYOUT_LEFT_MARGIN + LAYOUT_TAB_SPACING * k);
}

INT moveToLineBelow(HDC hdc, INT x, std::int32_t advance) {
  const INT y = clampCoordinate(currentPosition(hdc).y + advance);
  MoveTo(hdc, x, y);
  return y;
}

INT startNextLine(HDC hdc) {
  return moveToLineBelow(hdc, LAYOUT_LEFT_MARGIN, lineAdvance(hdc));
}

INT lineAdvance(HDC hdc) {
  // The cell height of a font does not depend on the characters measured,
  // so any one character serves.
  static constexpr char oneCharacter[] = "X";
  return static_cast<INT>(HIWORD(GetTextExtent(hdc, oneCharacter, 1)));
}

}  // namespace yox
