// The rules of the names that yoxrender's outputs are given: how the bytes
// reach each kind of name, which names are refused, and when two names are
// one file.
//
// - "-" is standard output, which has to be open for writing.
// - A symbolic link is never replaced: a link to a regular file has that
//   file replaced, the link staying a link; a link that leads nowhere is
//   refused.
// - Nothing is ever made, renamed or removed under /dev or /proc, however
//   the name is spelled (through links, "..", or a link to a directory
//   there): what exists there is written into directly, and a name that
//   does not exist there is refused.
// - A device, a FIFO or a socket is written into directly.
// - An empty regular file (one that a caller made for the output, with
//   nothing in it to lose) is written in place, so that a caller that keeps
//   it open reads the output back from its own descriptor; it is emptied
//   again when the output fails.
// - Any other regular file, and a name that does not exist yet, gets a
//   temporary beside it that is renamed over it once complete.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace yox::app {

// The name that stands for standard output.
inline constexpr const char* OUTPUT_STANDARD = "-";

enum class OutputRoute : std::uint8_t {
  Refused,   // the name cannot take an output; `error` and `reason` say why
  Standard,  // the program's own standard output
  Direct,    // written into what is there, never truncated or removed
  InPlace,   // an empty regular file, written in place and emptied on failure
  Replaced,  // a temporary renamed over `target` (which may not exist yet)
};

struct OutputPlan {
  OutputRoute route = OutputRoute::Refused;
  // Replaced: the path the temporary is renamed to, with links resolved, so
  // that the temporary is made in the directory of the file itself.
  std::string target;
  bool exists = false;
  mode_t mode = 0;  // the permissions that a replaced file keeps
  dev_t device = 0;
  ino_t inode = 0;
  // Refused: the errno value, and the words that say why (empty for the
  // system's own text of `error`).
  int error = 0;
  std::string reason;
};

OutputPlan planOutput(const std::string& name);

// Where a name leads: the file it is (device and inode, links followed)
// when it exists, and its place in any case: the path with links and "."
// and ".." resolved, or for a name that does not exist yet, its resolved
// directory and its own last part. Two spellings of a name that does not
// exist yet have the same place.
struct OutputIdentity {
  std::string place;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

OutputIdentity identify(const std::string& name);

// True when two names are one file: the same existing file, or the same
// place.
bool isOneFile(const OutputIdentity& a, const OutputIdentity& b);

// The directory part of a path ("." for a bare name) and its last part.
std::string directoryOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// True when the output name and the input name are the same existing file
// (the same device and inode, however they are spelled, through links as
// well). An output that does not exist yet is never the input.
bool isSameFile(const std::string& output, const std::string& input);

}  // namespace yox::app
