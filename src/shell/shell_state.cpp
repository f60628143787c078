#include "shell/shell_state.h"

namespace yox {

ShellState shellState;

}  // namespace yox
