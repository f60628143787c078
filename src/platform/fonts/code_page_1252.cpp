#include "platform/fonts/code_page_1252.h"

#include <array>

namespace platform {

namespace {

// Bytes 0x80 to 0x9F; 0 marks a byte with no character.
constexpr std::array<char16_t, 32> HIGH_CONTROLS = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::optional<char16_t> windows1252Char(std::uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  if (byte >= 0x80 && byte <= 0x9F) {
    const char16_t c = HIGH_CONTROLS[byte - 0x80];
    if (c == 0) return std::nullopt;
    return c;
  }
  return static_cast<char16_t>(byte);
}

void appendUtf8(std::string& out, std::uint8_t byte) {
  const char32_t c = windows1252Char(byte).value_or(u'\uFFFD');
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace platform
