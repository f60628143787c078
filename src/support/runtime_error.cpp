#include "support/runtime_error.h"

#include <cstdlib>
#include <string>

#include "platform/kernel.h"
#include "platform/user.h"
#include "support/support_state.h"

namespace yox {

void writeErrorNumber(char* field, std::int16_t n) {
  field[0] = n < 0 ? '-' : ' ';
  const int magnitude = n < 0 ? -n : n;
  field[1] = static_cast<char>('0' + magnitude / 100 % 10);
  field[2] = static_cast<char>('0' + magnitude / 10 % 10);
  field[3] = static_cast<char>('0' + magnitude % 10);
}

void installErrorHook(ErrorHook hook) { supportState.errorHook = hook; }

void installProgramEnd(ProgramEnd end) { supportState.programEnd = end; }

void raiseFatalError(std::int8_t number) {
  const std::int16_t n = number;
  if (supportState.errorHook != nullptr) supportState.errorHook();
  supportState.lastError = n;
  writeErrorNumber(supportState.messageText + ERROR_NUMBER_OFFSET, n);
  // Each box keeps its own copy: an error raised while this box is shown
  // rewrites the shared text for its own box, not for this one.
  const std::string text = supportState.messageText;
  win16::MessageBox(win16::HWND{}, text.c_str(), nullptr,
                    win16::MB_OK | win16::MB_ICONSTOP);
  const auto status = static_cast<std::uint8_t>(supportState.lastError & 0xFF);
  if (supportState.programEnd != nullptr) supportState.programEnd(status);
  // Nothing was handed in (or it came back): the process ends here.
  endProcess(status);
}

void endProcess(std::uint8_t status) {
  win16::DOSREGS regs;
  regs.ax = static_cast<win16::WORD>(0x4C00 | status);
  win16::DOS3Call(regs);
  // Ending the process never comes back.
  std::abort();
}

}  // namespace yox
