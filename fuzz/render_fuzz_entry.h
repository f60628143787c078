// One fuzz input for the page renderer: a document shown at a client size
// and a scroll position, on the viewer that stays running between inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace yox::fuzz {

// The input is a header of 7 bytes followed by the document:
//   bytes 0-1  client width, little-endian, its low 15 bits
//   bytes 2-3  client height, the same way
//   bytes 4-5  the position of a thumb request, little-endian, signed
//   byte 6     its low three bits all set: the first paint goes to the
//              drawing trace as well (rarely, as the trace is slow)
// Missing header bytes count as 0; document bytes past 65,535 are ignored.
inline constexpr std::size_t RENDER_HEADER_BYTES = 7;
inline constexpr std::size_t LARGEST_FUZZ_DOCUMENT = 65535;

// Loads the document into a fresh block as a load does, resizes, scrolls and
// paints, then paints again and checks that the second paint drew the same
// and that the paints left no font, pen, brush, block, file or device
// context behind. Always 0, as the fuzzer wants.
int renderFuzzInput(const std::uint8_t* data, std::size_t size);

// The header's fields, and the input they make with a document.
struct RenderView {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::int16_t scroll = 0;
  bool traced = false;
};
std::vector<std::uint8_t> renderInput(const RenderView& view,
                                      std::span<const std::uint8_t> document);

}  // namespace yox::fuzz
