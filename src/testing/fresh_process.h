// A fresh process for a test, benchmark or fuzz target that runs the viewer
// in its own process: every room's state and the platform's as a new
// process has them, a host of the caller's, and the program's end caught or
// left to the host.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/host.h"

namespace yox::testing {

// What the program's end throws instead of ending the process, with the
// exit status it asked for.
struct ProgramExit {
  int status;
};

// How the program's end reaches the caller: as a ProgramExit thrown, or by
// the host, which ends the process (as a fuzz target or a benchmark wants).
enum class ProgramEnd : std::uint8_t { Thrown, ByHost };

// Resets the program and the platform, installs the host and sets up the
// end as asked.
void startFreshProcess(std::unique_ptr<platform::Host> host,
                       ProgramEnd end = ProgramEnd::Thrown);

// Resets the program and the platform, host included: what the program held
// is forgotten and the next start finds a fresh process.
void endFreshProcess();

}  // namespace yox::testing
