// A COLORREF (0x00BBGGRR) as a CSS colour, for the pages that the
// benchmarks hand to the browser.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace yox::bench {

inline std::string cssColor(std::uint32_t colorref) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", colorref & 0xFF,
                (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
  return buffer;
}

}  // namespace yox::bench
