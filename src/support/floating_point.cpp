// The floating-point support: round to nearest in double precision, with the
// exception flags cleared at start-up and after every run-time error. The
// exceptions stay masked: a trapped exception would arrive as a signal, and
// no report can be made safely from a signal handler. Code that converts
// numbers checks its ranges itself.
#include <cfenv>

#include "shell/program_state.h"
#include "support/runtime_error.h"

namespace yox {
namespace {

std::fenv_t environmentBefore;
bool environmentSaved = false;

void reinitialiseFloatingPoint() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
}

}  // namespace

void initFloatingPoint() {
  environmentSaved = std::fegetenv(&environmentBefore) == 0;
  reinitialiseFloatingPoint();
  installErrorHook(&reinitialiseFloatingPoint);
}

void shutdownFloatingPoint() {
  if (environmentSaved) std::fesetenv(&environmentBefore);
  environmentSaved = false;
}

namespace testing {

void resetFloatingPointState() { shutdownFloatingPoint(); }

}  // namespace testing
}  // namespace yox
