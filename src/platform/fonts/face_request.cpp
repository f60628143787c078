#include "platform/fonts/face_request.h"

#include "platform/gdi.h"

namespace platform {

std::string_view faceForFamily(std::uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case win16::FF_ROMAN:
      return "Times New Roman";
    case win16::FF_MODERN:
      return "Courier New";
    case win16::FF_SWISS:
      return "Arial";
    default:
      return (pitchAndFamily & 0x03) == win16::FIXED_PITCH ? "Courier New" : "Arial";
  }
}

FontWeight fontWeightOf(int weight) {
  return weight > 550 ? FontWeight::Bold : FontWeight::Regular;
}

}  // namespace platform
