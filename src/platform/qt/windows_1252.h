// The character set in which the viewer's bytes are drawn: Windows-1252,
// whose bytes 0x80 to 0x9F carry printable characters where Latin-1 has
// control codes.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::qt {

// The Unicode character of a byte, or nothing for the bytes that have no
// printable character (controls, NUL, DEL and the five unassigned bytes);
// those are drawn as the font's missing-glyph box.
std::optional<char16_t> windows1252Char(std::uint8_t byte);

// Text for Qt's widgets (titles, menus, messages): control bytes stay the
// control characters they are (a tab separates a menu item from its key
// hint), unassigned bytes become U+FFFD.
QString decodeWindows1252(std::string_view bytes);

}  // namespace platform::qt
