#include "support/runtime_error.h"

#include <cstddef>
#include <cstring>

#include "platform/user.h"
#include "shell/main_program.h"
#include "shell/program_state.h"

namespace yox {
namespace {

// The four characters behind "Runtime Error " are overwritten with the number
// before each report.
char messageText[] = "yoxview Runtime Error 0000";
constexpr std::size_t kNumberOffset = sizeof(messageText) - 1 - 4;

std::int16_t lastError = 0;
ErrorHook errorHook = nullptr;

void writeNumber(char* field, std::int16_t n) {
  field[0] = n < 0 ? '-' : ' ';
  const int magnitude = n < 0 ? -n : n;
  field[1] = static_cast<char>('0' + magnitude / 100 % 10);
  field[2] = static_cast<char>('0' + magnitude / 10 % 10);
  field[3] = static_cast<char>('0' + magnitude % 10);
}

}  // namespace

std::string runtimeErrorText(std::int8_t number) {
  std::string text = messageText;
  writeNumber(text.data() + kNumberOffset, number);
  return text;
}

std::int16_t lastErrorNumber() { return lastError; }

void installErrorHook(ErrorHook hook) { errorHook = hook; }

void raiseFatalError(std::int8_t number) {
  const std::int16_t n = number;
  if (errorHook != nullptr) errorHook();
  lastError = n;
  writeNumber(messageText + kNumberOffset, n);
  // Each box keeps its own copy: an error raised while this box is shown
  // rewrites the shared text for its own box, not for this one.
  const std::string text = messageText;
  win16::MessageBox(win16::HWND{}, text.c_str(), nullptr,
                    win16::MB_OK | win16::MB_ICONSTOP);
  endProgram(static_cast<std::uint8_t>(lastError & 0xFF));
}

namespace testing {

void resetErrorState() {
  lastError = 0;
  std::memcpy(messageText + kNumberOffset, "0000", 4);
  errorHook = nullptr;
}

}  // namespace testing
}  // namespace yox
