/*
 * Resets the viewer's state records and exposes the run-time support's error text and number to
 * tests.
 */
#include "testing/program_seams.h"

#include "document/document_state.h"
#include "render/render_state.h"
#include "shell/shell_state.h"
#include "support/floating_point.h"
#include "support/support_state.h"

namespace yox::testing {

void resetProgramState() {
  // Comes first because supportState, replaced below, holds the saved floating-point environment.
  shutdownFloatingPoint();
  shellState = ShellState{};
  renderState = RenderState{};
  documentState = DocumentState{};
  supportState = SupportState{};
}

std::string runtimeErrorText(std::int8_t number) {
  std::string text = SupportState{}.messageText;
  writeErrorNumber(text.data() + ERROR_NUMBER_OFFSET, number);
  return text;
}

std::int16_t lastErrorNumber() { return supportState.lastError; }

}  // namespace yox::testing
