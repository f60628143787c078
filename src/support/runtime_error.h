// The one way failures are reported: a stop box with the error number, then
// the orderly end with the number as exit status.
#pragma once

#include <cstdint>
#include <string>

namespace yox {

// Error numbers raised by the viewer's own services.
inline constexpr std::int8_t ERROR_HANDLER_TABLE_FULL = 3;
inline constexpr std::int8_t ERROR_FILE_NOT_OPENED = -2;
inline constexpr std::int8_t ERROR_OUT_OF_MEMORY = -12;
inline constexpr std::int8_t ERROR_FILE_READ = -13;
inline constexpr std::int8_t ERROR_FILE_TOO_LARGE = 77;

[[noreturn]] void raiseFatalError(std::int8_t number);

// The text shown for an error number, e.g. "yoxview Runtime Error -002".
std::string runtimeErrorText(std::int8_t number);

// The number of the last error raised, 0 before any.
std::int16_t lastErrorNumber();

// The routine that runs first whenever an error is raised; the floating-point
// support installs its own at start-up.
using ErrorHook = void (*)();
void installErrorHook(ErrorHook hook);

void initFloatingPoint();
void shutdownFloatingPoint();

}  // namespace yox
