// Where a host writes the bytes of an image or a document it encodes. Hosts
// never open files themselves: the program that asked for the output owns
// the file, its temporary name and every check of every write.
#pragma once

#include <cstddef>

namespace platform {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes could not be written; the writer then stops and
  // reports the failure, and the sink keeps the reason.
  virtual bool write(const void* bytes, std::size_t count) = 0;
};

}  // namespace platform
