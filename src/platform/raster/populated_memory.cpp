/*
 * Rounds the range inward to whole pages and has the kernel fault them in for writing.
 */
#include "platform/raster/populated_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform::raster {

void populate(void* bytes, std::size_t size) {
  static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(bytes);
  const std::uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
  const std::uintptr_t end = (start + size) & ~(pageSize - 1);
  // With 4096-byte pages, 10000 bytes at 5000 give 8192 to 12288; without this test a range inside
  // one page would wrap the length.
  if (end > first) {
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
  }
}

}  // namespace platform::raster
