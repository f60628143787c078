// The program's icon, made from the image that the program hands the host.
#pragma once

#include <QIcon>
#include <string_view>

namespace platform::qt {

// The icon of the bytes of an image file that Qt reads (XPM, PNG); a null
// icon when there are none or Qt cannot read them.
QIcon programIcon(std::string_view imageBytes);

}  // namespace platform::qt
