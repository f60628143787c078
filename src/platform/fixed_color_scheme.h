// The system colours of a host that has no desktop to take them from: black
// text on a white window, in a fixed grey scheme for the rest.
#pragma once

#include "platform/types.h"

namespace platform {

// The colour of a system colour index (0 scroll bar .. 20 button highlight);
// 0 for an index outside them.
win16::COLORREF fixedSystemColor(int index);

}  // namespace platform
