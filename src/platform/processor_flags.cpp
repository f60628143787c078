#include "platform/core_state.h"
#include "platform/kernel.h"

namespace win16 {

DWORD GetWinFlags() { return platform::detail::state().winFlags; }

}  // namespace win16
