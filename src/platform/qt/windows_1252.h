// The viewer's Windows-1252 bytes as text for Qt's widgets.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/fonts/code_page_1252.h"

namespace platform::qt {

using platform::windows1252Char;

// Text for Qt's widgets (titles, menus, messages): control bytes stay the
// control characters they are (a tab separates a menu item from its key
// hint), unassigned bytes become U+FFFD.
QString decodeWindows1252(std::string_view bytes);

}  // namespace platform::qt
