// The floating-point support: round to nearest in double precision, with the
// exception flags cleared at start-up and after every run-time error.
#pragma once

namespace yox {

void initFloatingPoint();
// Puts back the environment that was in force before initFloatingPoint.
void shutdownFloatingPoint();

}  // namespace yox
