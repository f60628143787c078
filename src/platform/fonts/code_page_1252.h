// The character set in which the viewer's bytes are drawn: Windows-1252,
// whose bytes 0x80 to 0x9F carry printable characters where Latin-1 has
// control codes. Every host that draws text maps its bytes through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The Unicode character of a byte, or nothing for the bytes that have no
// printable character (controls, NUL, DEL and the five unassigned bytes);
// those are drawn as the font's missing-glyph box.
std::optional<char16_t> windows1252Char(std::uint8_t byte);

// Appends a byte's character to `out` as UTF-8, for text that leaves the
// viewer (a PDF's text and title); a byte without a character becomes
// U+FFFD, the replacement character.
void appendUtf8(std::string& out, std::uint8_t byte);

}  // namespace platform
