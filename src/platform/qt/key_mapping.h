// How the keys that Qt reports become the platform's virtual-key codes.
#pragma once

#include <optional>

#include "platform/types.h"

namespace platform::qt {

// The virtual-key code of a Qt key (a Qt::Key value), or nothing for keys
// that the platform had no code for.
std::optional<win16::WPARAM> virtualKeyOf(int qtKey);

}  // namespace platform::qt
