// The tags of a document: reading one, recognising it and carrying out what
// it asks for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace yox {

// A tag's text has at most this many bytes; the byte after them ends it.
inline constexpr std::int32_t TAG_MAX_TEXT = 33;

struct TagRead {
  std::string text;  // upper-cased, 0 to 33 bytes
  std::int32_t end;  // the terminating byte, or last + 1
};

// Reads the tag whose text starts at doc[from]; `last` is the index of the
// document's last byte.
TagRead readTag(const std::uint8_t* doc, std::int32_t from, std::int32_t last);

// The first four bytes of a tag text as one number, the first byte lowest;
// missing bytes count as 0.
std::int32_t tagCode(std::string_view text);

// Carries out the tag on the device context and on currentStyle, and returns
// the index of the last byte that belongs to the tag: `end`, or for "/H" the
// end of its line.
std::int32_t applyTag(win16::HDC hdc, const std::uint8_t* doc, std::int32_t last,
                      std::string_view text, std::int32_t end);

}  // namespace yox
