// The program's entry, start-up, command loop and orderly end.
#pragma once

#include <cstdint>
#include <string_view>

namespace yox {

// Everything the program does, from the class registration to the end of the
// process: registerWindowClass, the floating-point set-up, then the main
// program with the command-line text. Never returns.
[[noreturn]] void programEntry(std::string_view commandLine);

// Steps 1 to 5 of the main program's start-up (processor check, main window,
// text styles, document name, load), for callers that drive their own loop.
void startUp(std::string_view commandLine);
void commandLoop();
// The steps after the loop: release the document, close the main window,
// end with status 0.
[[noreturn]] void finishProgram();

// Closes whatever is still open, unregisters the class, shuts the
// floating-point support down and ends the process with the status.
[[noreturn]] void endProgram(std::uint8_t status);

}  // namespace yox
