// Prints what the raster host measures for logical fonts, so that
// face_advances_test.py can hold it against its own reading of the font
// files. Each line of standard input asks for one logical font:
//   FACE <TAB> PITCH_AND_FAMILY <TAB> WEIGHT <TAB> ITALIC <TAB> HEIGHT
// and gets one line of output:
//   FILE <TAB> INDEX <TAB> RUN <TAB> W,H W,H ... (256 extents, byte 0 first)
// FILE and INDEX name the font file that the code draws the font with (an
// empty FILE: none), RUN is the width of the 256 bytes measured as one run,
// and W,H is the extent of each byte measured alone.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/fonts/face_library.h"
#include "platform/fonts/face_metrics.h"
#include "platform/gdi.h"
#include "platform/raster/raster_host.h"

namespace {

using namespace win16;

bool readRequest(const std::string& line, LOGFONT& lf) {
  std::istringstream fields(line);
  std::string face;
  int pitchAndFamily = 0, weight = 0, italic = 0, height = 0;
  if (!std::getline(fields, face, '\t') ||
      !(fields >> pitchAndFamily >> weight >> italic >> height) ||
      face.size() >= sizeof lf.lfFaceName) {
    return false;
  }
  lf = LOGFONT{};
  std::memcpy(lf.lfFaceName, face.data(), face.size());
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  lf.lfWeight = static_cast<INT>(weight);
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfHeight = static_cast<INT>(height);
  lf.lfCharSet = ANSI_CHARSET;
  return true;
}

}  // namespace

int main() {
  platform::raster::RasterHost host;
  platform::FaceLibrary library;
  std::array<std::uint8_t, 256> everyByte{};
  for (std::size_t b = 0; b < everyByte.size(); ++b) {
    everyByte[b] = static_cast<std::uint8_t>(b);
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    LOGFONT lf;
    if (!readRequest(line, lf)) {
      std::cerr << "face_table: not a request: " << line << '\n';
      return 2;
    }
    const platform::FontFile file = library.realise(platform::faceKeyOf(lf)).file;
    const platform::HostFont font = host.createFont(lf);
    std::cout << file.path << '\t' << file.index << '\t'
              << host.measureText(font, everyByte).width << '\t';
    for (std::size_t b = 0; b < everyByte.size(); ++b) {
      const platform::TextExtent extent = host.measureText(font, {&everyByte[b], 1});
      std::cout << (b == 0 ? "" : " ") << extent.width << ',' << extent.height;
    }
    std::cout << '\n';
    host.deleteFont(font);
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
