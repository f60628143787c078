#include "platform/raster/populated_memory.h"

#include <sys/mman.h>

#include <new>

namespace platform::raster {

PopulatedMemory::PopulatedMemory(std::size_t bytes) : size_(bytes == 0 ? 1 : bytes) {
  void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  bytes_ = static_cast<std::uint8_t*>(mapped);
}

PopulatedMemory::~PopulatedMemory() { ::munmap(bytes_, size_); }

}  // namespace platform::raster
