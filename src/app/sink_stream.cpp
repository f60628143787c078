#include "app/sink_stream.h"

namespace yox::app {

// The sink gathers bytes itself, so the stream hands each piece on at once.
SinkStreamBuffer::int_type SinkStreamBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return sink_.write(&byte, 1) ? c : traits_type::eof();
}

std::streamsize SinkStreamBuffer::xsputn(const char* bytes, std::streamsize count) {
  if (count <= 0) return 0;
  return sink_.write(bytes, static_cast<std::size_t>(count)) ? count : 0;
}

}  // namespace yox::app
