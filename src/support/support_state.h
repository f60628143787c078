// Everything the run-time support keeps from call to call, in one record, so
// that a fresh record is a fresh process.
#pragma once

#include <cfenv>
#include <cstdint>
#include <optional>

#include "support/runtime_error.h"

namespace yox {

// The width of the error number in the report: a sign or blank, three digits.
inline constexpr std::size_t ERROR_NUMBER_WIDTH = 4;

struct SupportState {
  // The report's text; the four characters behind "Runtime Error " are
  // overwritten with the number before each report.
  char messageText[27] = "yoxview Runtime Error 0000";
  // The number of the last error raised, 0 before any.
  std::int16_t lastError = 0;
  ErrorHook errorHook = nullptr;
  ProgramEnd programEnd = nullptr;
  // The environment found at start-up, put back at the end.
  std::optional<std::fenv_t> environmentBefore;
};
extern SupportState supportState;

// Where the number goes in messageText.
inline constexpr std::size_t ERROR_NUMBER_OFFSET =
    sizeof(SupportState::messageText) - 1 - ERROR_NUMBER_WIDTH;

// Writes n as a sign (or blank) and three digits into `field`.
void writeErrorNumber(char* field, std::int16_t n);

}  // namespace yox
