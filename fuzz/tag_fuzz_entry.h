// One fuzz input for the tag step: reading a tag, its code, the numbers in
// it and its effect, each held against what the format says of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace yox::fuzz {

// Byte 0 is the index at which the tag text starts (the byte after the
// "<"), cut to the end of the document; the document is the rest of the
// input. Its first 7 bytes are also read as a number on their own.
int tagFuzzInput(const std::uint8_t* data, std::size_t size);

// The input that reads the tag text starting at index `from` of `document`.
std::vector<std::uint8_t> tagInput(std::uint8_t from,
                                   std::span<const std::uint8_t> document);

}  // namespace yox::fuzz
