// A PNG's pixels for comparing pages: decoded with libspng to 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::raster::test {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top down, 3 bytes a pixel
};

// Empty (0 x 0) when the bytes are not a PNG.
Pixels decodePng(const std::string& png);

}  // namespace platform::raster::test
