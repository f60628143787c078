// A file that a program writes: the trace or the image of yoxrender. Nothing
// that the program did not make is ever removed or renamed, and nothing
// with contents is truncated. Which name is written how is the rule of
// output_names.h: a temporary beside a regular file (or a name that does
// not exist yet), renamed over it only once every byte is on the disk; an
// empty regular file written in place and emptied again on failure; anything
// else written into directly and left where it is. On SIGINT, SIGTERM, SIGHUP
// or SIGPIPE a temporary goes and a file written in place is emptied again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/output_names.h"
#include "platform/byte_sink.h"

namespace yox::app {

class OutputFile final : public platform::ByteSink {
 public:
  OutputFile() = default;
  // A file still open is given up: the temporary goes, the target stays (a
  // file written in place is emptied again).
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens `path` (OUTPUT_STANDARD for standard output) for writing. False,
  // with the reason kept, when it cannot be; nothing has changed then.
  bool open(const std::string& path);
  bool write(const void* bytes, std::size_t count) override;
  // Hands what is buffered to the file at once, so that a failure to write
  // it is known now. False, with the reason kept, when that fails.
  bool flush();
  // Writes what is buffered, flushes it to the disk and closes; a temporary
  // keeps its name until commit(), and a file written in place stays open
  // (so that it can still be emptied) until then. False, with the reason
  // kept and the output given up, when any of that fails.
  bool finish();
  // Finishes if that is still to do and renames a temporary over the
  // target. False, with the reason kept and the temporary removed, when
  // that fails. Several outputs finished first and committed together
  // leave the targets unchanged when any of them fails.
  bool commit();
  // Gives the output up: a temporary is removed, a file written in place
  // emptied again, any other target left as it was.
  void abandon();

  const std::string& path() const { return path_; }
  // The errno value of the first failure; 0 while there was none.
  int error() const { return error_; }
  // "PATH: reason", the name quoted where it needs to be, for the one line
  // of a failure.
  std::string failureText() const;

 private:
  enum class Target : unsigned char { None, Replaced, InPlace, Direct };
  enum class Stage : unsigned char { Writing, Finished };

  bool fail(int error, std::string reason = {});
  bool openInPlace(const OutputPlan& plan);
  bool openTemporary(const OutputPlan& plan);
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
  std::string reason_;  // words of our own for error_, when the system's are not enough
  int pendingSlot_ = -1;
  std::vector<unsigned char> buffer_;
};

}  // namespace yox::app
