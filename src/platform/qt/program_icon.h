// The program's own icon, 32 x 32 pixels in 16 colours, built into the
// library.
#pragma once

#include <QIcon>

namespace platform::qt {

QIcon programIcon();

}  // namespace platform::qt
