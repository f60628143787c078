/*
 * Takes the size from the first 24 bytes alone, as big-endian words at offsets 16 and 20; a
 * shorter file yields 0 x 0.
 */
#include "png_size.h"

#include <fstream>

namespace yox::bench {

std::pair<int, int> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) |
           header[at + 3];
  };
  return {be32(16), be32(20)};
}

}  // namespace yox::bench
