// The program's files in a browser: the bytes that the page hands in (the
// document that `?doc=` names, a file chosen or dropped), each under the
// path that the page gives the program, read back through the POSIX calls
// that the platform's file services make. The browser has no file system
// of its own; this table is all the program can open, and it needs no more
// than the platform's services ask of it: open for reading, size, read,
// seek and close.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::web {

// Puts the bytes under `path` (replacing a file there); false for a path
// that cannot name a file (empty, or ending in a slash).
bool addPageFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace platform::web
