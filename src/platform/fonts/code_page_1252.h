// The character set in which the viewer's bytes are drawn: Windows-1252,
// whose bytes 0x80 to 0x9F carry printable characters where Latin-1 has
// control codes. Every host that draws text maps its bytes through here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

namespace code_page_detail {

// Bytes 0x80 to 0x9F; 0 marks a byte with no character.
inline constexpr std::array<char16_t, 32> HIGH_CONTROLS = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace code_page_detail

// The Unicode character of a byte, or nothing for the bytes that have no
// printable character (controls, NUL, DEL and the five unassigned bytes);
// those are drawn as the font's missing-glyph box. Inline and constexpr,
// since the page's text for screen readers maps every byte it draws.
constexpr std::optional<char16_t> windows1252Char(std::uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  if (byte >= 0x80 && byte <= 0x9F) {
    const char16_t c = code_page_detail::HIGH_CONTROLS[byte - 0x80];
    if (c == 0) return std::nullopt;
    return c;
  }
  return static_cast<char16_t>(byte);
}

// Appends a byte's character to `out` as UTF-8, for text that leaves the
// viewer (a PDF's text and title); a byte without a character becomes
// U+FFFD, the replacement character.
void appendUtf8(std::string& out, std::uint8_t byte);

}  // namespace platform
