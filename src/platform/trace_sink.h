// Where the drawing trace goes: a sink that takes the trace line by line,
// so that a program can send it anywhere (a file, a stream, a browser's
// console) and the core needs no stream library of its own.
#pragma once

#include <string_view>

namespace platform {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // One line of the trace, without its line end.
  virtual void writeLine(std::string_view line) = 0;
  // The process ends, or the trace goes elsewhere: what the sink holds back
  // goes out now.
  virtual void flush() {}
};

}  // namespace platform
