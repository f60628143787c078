#include "shell/program_state.h"

namespace yox::testing {

void resetProgramState() {
  resetMainProgramState();
  // The document goes first: freeing its blocks needs the platform's
  // knowledge of them, and nothing else of the program.
  resetDocumentState();
  resetWindowState();
  resetRoutingState();
  resetErrorState();
  resetFloatingPointState();
}

}  // namespace yox::testing
