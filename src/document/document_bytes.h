// The bytes that mean something in a document; every other byte is text.
#pragma once

#include <cstdint>

namespace yox {

inline constexpr std::uint8_t BYTE_TAB = 9;
inline constexpr std::uint8_t BYTE_LF = 10;
inline constexpr std::uint8_t BYTE_CR = 13;
inline constexpr std::uint8_t BYTE_SPACE = 32;
inline constexpr std::uint8_t BYTE_TAG_OPEN = '<';
inline constexpr std::uint8_t BYTE_TAG_END = '>';

}  // namespace yox
