// The one way failures are reported: a stop box with the error number, then
// the program's orderly end with the number as exit status.
#pragma once

#include <cstdint>

namespace yox {

// Error numbers raised by the viewer's own services.
inline constexpr std::int8_t ERROR_HANDLER_TABLE_FULL = 3;
inline constexpr std::int8_t ERROR_FILE_NOT_OPENED = -2;
inline constexpr std::int8_t ERROR_OUT_OF_MEMORY = -12;
inline constexpr std::int8_t ERROR_FILE_READ = -13;
inline constexpr std::int8_t ERROR_FILE_TOO_LARGE = 77;

[[noreturn]] void raiseFatalError(std::int8_t number);

// The routine that runs first whenever an error is raised; the floating-point
// support installs its own at start-up.
using ErrorHook = void (*)();
void installErrorHook(ErrorHook hook);

// The orderly end that a run-time error goes through. The shell hands in its
// own at start-up; it must not return. Until one is handed in, an error ends
// the process at once with its status.
using ProgramEnd = void (*)(std::uint8_t status);
void installProgramEnd(ProgramEnd end);

// Ends the process with the status through the DOS service, with nothing
// closed first: the last step of every end.
[[noreturn]] void endProcess(std::uint8_t status);

}  // namespace yox
