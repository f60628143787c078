#include "testing/fresh_process.h"

#include "platform/core.h"
#include "testing/platform_seams.h"
#include "testing/program_seams.h"

namespace yox::testing {

void startFreshProcess(std::unique_ptr<platform::Host> host, ProgramEnd end) {
  endFreshProcess();
  platform::installHost(std::move(host));
  if (end == ProgramEnd::Thrown) {
    platform::testing::setExitHandler([](int status) { throw ProgramExit{status}; });
  }
}

void endFreshProcess() {
  // The program's records first: the platform's reset then forgets the
  // blocks and files that they held.
  resetProgramState();
  platform::testing::resetPlatform();
}

}  // namespace yox::testing
