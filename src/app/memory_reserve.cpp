#include "app/memory_reserve.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace yox::app {

namespace {

// Enough for the exception, the unwinding and the program's end many times
// over; a small part of what the program needs to start at all.
constexpr std::size_t RESERVE_BYTES = 64 * 1024;

void* reserve = nullptr;

// Run by operator new when an allocation fails: the reserve goes back, once,
// and the allocation fails as it would have without it. The forms of new
// that return null instead of throwing still return null.
void giveReserveBack() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

bool holdMemoryReserve() {
  reserve = std::malloc(RESERVE_BYTES);
  if (reserve == nullptr) return false;
  std::set_new_handler(&giveReserveBack);
  return true;
}

}  // namespace yox::app
