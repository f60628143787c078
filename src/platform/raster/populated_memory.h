// Memory for a buffer that is written from end to end as soon as it is had
// (a band of the page image, the encoder's state and buffers): mapped with
// its pages present and zeroed by the kernel in the one call, rather than
// one page fault per page on first write. On this kind of virtual machine a
// fault costs about 2.5 us a page and the mapping about 1.3 us
// (bench/RESULTS.md); the memory in use is the same, since every page would
// be written anyway.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::raster {

class PopulatedMemory {
 public:
  // All zero. Throws std::bad_alloc when the memory cannot be had.
  explicit PopulatedMemory(std::size_t bytes);
  ~PopulatedMemory();
  PopulatedMemory(const PopulatedMemory&) = delete;
  PopulatedMemory& operator=(const PopulatedMemory&) = delete;

  std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* bytes_;
  std::size_t size_;
};

}  // namespace platform::raster
