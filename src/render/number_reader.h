// Numbers written in tags: the colour values of COLOR.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace yox {

// Reads a signed 32-bit number from the bytes of a tag value (at most seven
// in a tag): "$" hexadecimal, "%" binary, "&H" hexadecimal, "&X" binary, "&O"
// or "&Q" octal, "&" before any other byte hexadecimal from that byte, and
// otherwise a decimal real number with sign, point and an exponent after
// "E" or "D", truncated toward zero. Leading spaces are skipped, and a value
// without digits is 0. Nothing when a real number lies outside the signed
// 32-bit range.
std::optional<std::int32_t> readNumber(std::string_view bytes);

}  // namespace yox
