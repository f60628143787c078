// An output stream whose bytes go to a byte sink, for writers that speak
// std::ostream (the drawing trace). A failed write of the sink sets the
// stream's badbit; the sink keeps the reason.
#pragma once

#include <ostream>
#include <streambuf>

#include "platform/byte_sink.h"

namespace yox::app {

class SinkStreamBuffer final : public std::streambuf {
 public:
  explicit SinkStreamBuffer(platform::ByteSink& sink) : sink_(sink) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;

 private:
  platform::ByteSink& sink_;
};

class SinkStream final : public std::ostream {
 public:
  explicit SinkStream(platform::ByteSink& sink) : std::ostream(nullptr), buffer_(sink) {
    rdbuf(&buffer_);
  }

 private:
  SinkStreamBuffer buffer_;
};

}  // namespace yox::app
