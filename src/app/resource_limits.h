// The process limits a desktop program meets: the descriptor limit is
// raised as desktop sessions raise it, threads share one malloc arena under
// an address-space limit, and limits too small for the toolkit are named
// before it starts, so that the viewer ends with one line instead of hanging
// or aborting inside the toolkit.
#pragma once

#include <optional>
#include <string>

namespace yox::app {

// Raises the soft limit of open files to the hard one.
void raiseOpenFileLimit();
// Under a limit of address space, every thread's own malloc arena (64 MB
// reserved each) is what runs out first; the threads then share one.
void shareMallocArenas();
// One line naming the resource that is too short for the viewer
// (descriptors, address space or threads), or nothing.
std::optional<std::string> resourceShortage();

}  // namespace yox::app
