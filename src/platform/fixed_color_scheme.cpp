#include "platform/fixed_color_scheme.h"

#include <iterator>

namespace platform {

namespace {

// Indexes as on the original platform; 5 is the window, 8 its text.
constexpr win16::COLORREF SYSTEM_COLORS[] = {
    0x00C0C0C0, 0x00808080, 0x00808080, 0x00C0C0C0, 0x00C0C0C0, 0x00FFFFFF, 0x00000000,
    0x00000000, 0x00000000, 0x00FFFFFF, 0x00C0C0C0, 0x00C0C0C0, 0x00808080, 0x00808080,
    0x00FFFFFF, 0x00C0C0C0, 0x00808080, 0x00808080, 0x00000000, 0x00000000, 0x00FFFFFF};

}  // namespace

win16::COLORREF fixedSystemColor(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(SYSTEM_COLORS))) return 0;
  return SYSTEM_COLORS[index];
}

}  // namespace platform
