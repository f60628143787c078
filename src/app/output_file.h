// A file that a program writes: the trace or the image of yoxrender. Nothing
// that the program did not make is ever removed, truncated or renamed. A
// regular file (or a name that does not exist yet) is written as a temporary
// file beside it and renamed over it only once every byte is on the disk;
// the temporary goes when writing fails or the program is ended by SIGINT,
// SIGTERM or SIGHUP. Anything else that exists under the name (standard
// output, /dev/null, a FIFO, a terminal) is written into directly and left
// where it is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/byte_sink.h"

namespace yox::app {

// The name that stands for standard output.
inline constexpr const char* OUTPUT_STANDARD = "-";

// True when the output name and the input name are the same file (the same
// device and inode, however they are spelled, through links as well). An
// output that does not exist yet is never the input.
bool isSameFile(const std::string& output, const std::string& input);

class OutputFile final : public platform::ByteSink {
 public:
  OutputFile() = default;
  // A file still open is given up: the temporary goes, the target stays.
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens `path` (OUTPUT_STANDARD for standard output) for writing. False,
  // with the reason kept, when it cannot be; nothing has changed then.
  bool open(const std::string& path);
  bool write(const void* bytes, std::size_t count) override;
  // Writes what is buffered, flushes it to the disk and closes; a temporary
  // keeps its name until commit(). False, with the reason kept and the
  // temporary removed, when any of that fails.
  bool finish();
  // Finishes if that is still to do and renames a temporary over the
  // target. False, with the reason kept and the temporary removed, when
  // that fails. Several outputs finished first and committed together
  // leave the targets unchanged when any of them fails.
  bool commit();
  // Gives the output up: a temporary is removed, the target left as it was.
  void abandon();

  const std::string& path() const { return path_; }
  // The errno value of the first failure; 0 while there was none.
  int error() const { return error_; }
  // "PATH: reason", for the one line of a failure.
  std::string failureText() const;

 private:
  enum class Target : unsigned char { None, Replaced, Direct };
  enum class Stage : unsigned char { Writing, Finished };

  bool fail(int error);
  bool writeAll(const unsigned char* bytes, std::size_t count);
  bool flushBuffer();
  void closeDescriptor();

  std::string path_;
  std::string finalPath_;  // what the temporary is renamed to
  std::string temporaryPath_;
  Target target_ = Target::None;
  Stage stage_ = Stage::Writing;
  int fd_ = -1;
  bool ownsDescriptor_ = false;
  int error_ = 0;
  int pendingSlot_ = -1;
  std::vector<unsigned char> buffer_;
};

}  // namespace yox::app
