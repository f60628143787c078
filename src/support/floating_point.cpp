// The exceptions stay masked: a trapped exception would arrive as a signal,
// and no report can be made safely from a signal handler. Code that converts
// numbers checks its ranges itself.
#include "support/floating_point.h"

#include <cfenv>

#include "support/runtime_error.h"
#include "support/support_state.h"

namespace yox {
namespace {

void reinitialiseFloatingPoint() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
}

}  // namespace

void initFloatingPoint() {
  std::fenv_t before;
  if (std::fegetenv(&before) == 0) supportState.environmentBefore = before;
  reinitialiseFloatingPoint();
  installErrorHook(&reinitialiseFloatingPoint);
}

void shutdownFloatingPoint() {
  if (supportState.environmentBefore) std::fesetenv(&*supportState.environmentBefore);
  supportState.environmentBefore.reset();
}

}  // namespace yox
