// The desktop host's fonts: the core's font table over Qt's raw fonts.
#pragma once

#include "platform/fonts/host_font_table.h"
#include "platform/qt/realised_face.h"

namespace platform::qt {

using FontTable = HostFontTable<RealisedFace>;
using HostFontObject = FontTable::Font;

}  // namespace platform::qt
