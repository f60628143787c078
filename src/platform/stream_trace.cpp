// The drawing trace into an output stream, each line with its "\n". Kept
// apart from the trace itself, so that a program that never writes the
// trace to a stream links no stream library.
#include <memory>
#include <ostream>

#include "platform/core.h"
#include "platform/core_state.h"

namespace platform {

namespace {

class StreamTrace final : public TraceSink {
 public:
  explicit StreamTrace(std::ostream& out) : out_(out) {}
  void writeLine(std::string_view line) override { out_ << line << '\n'; }
  void flush() override { out_.flush(); }

 private:
  std::ostream& out_;
};

}  // namespace

void setTrace(std::ostream* out) {
  std::unique_ptr<TraceSink> sink;
  if (out != nullptr) sink = std::make_unique<StreamTrace>(*out);
  // The trace before is flushed while its sink still exists.
  setTraceSink(sink.get());
  detail::state().streamTrace = std::move(sink);
}

}  // namespace platform
