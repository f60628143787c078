// An output stream that keeps what it was given and counts its flushes.
#pragma once

#include <ostream>
#include <sstream>

namespace platform::headless {

class FlushCounter : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

struct CountingStream {
  FlushCounter buffer;
  std::ostream out{&buffer};
};

}  // namespace platform::headless
