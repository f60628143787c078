// Memory that is written from end to end as soon as it is had (a band of
// the page image, the encoder's state and buffers): its pages are made
// present in one call to the kernel rather than by one page fault each on
// first write. On this kind of virtual machine a fault costs about 2.5 us a
// page and the call about 1.3 us (bench/RESULTS.md); the memory in use is
// the same, since every page is written anyway, and pages already present
// (memory the allocator had before) cost next to nothing.
#pragma once

#include <cstddef>

namespace platform::raster {

// The whole pages within [bytes, bytes + size); a kernel without the call
// leaves them to be faulted in as before.
void populate(void* bytes, std::size_t size);

}  // namespace platform::raster
