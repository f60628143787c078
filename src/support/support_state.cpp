#include "support/support_state.h"

namespace yox {

SupportState supportState;

}  // namespace yox
