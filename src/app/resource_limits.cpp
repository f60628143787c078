#include "app/resource_limits.h"

#include <malloc.h>
#include <sys/resource.h>

#include <filesystem>
#include <system_error>

namespace yox::app {
namespace {

// What the desktop viewer needs to get through its start, its menu and its
// file dialog, with room to spare. Measured on Debian 12 with Qt 6.4: about
// 21 free descriptors, and 500 MB of address space on an idle machine but
// more on a busy one. Below these the toolkit fails in ways it does not
// survive (threads that cannot start, event pipes that cannot be made) and
// hangs or aborts, so the viewer refuses to start instead.
constexpr rlim_t LIMIT_MIN_FREE_DESCRIPTORS = 64;
constexpr rlim_t LIMIT_MIN_ADDRESS_SPACE = 1000ull * 1000 * 1000;

// Descriptors open now, inherited from the caller included.
rlim_t openDescriptors() {
  rlim_t count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end;
       !error && it != end; it.increment(error)) {
    ++count;
  }
  // The directory's own descriptor was among them.
  return count > 0 ? count - 1 : 3;
}

}  // namespace

void raiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

void shareMallocArenas() {
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    ::mallopt(M_ARENA_MAX, 1);
  }
}

std::optional<std::string> resourceShortage() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    const rlim_t open = openDescriptors();
    if (files.rlim_cur < open + LIMIT_MIN_FREE_DESCRIPTORS) {
      return "too few file descriptors: the limit is " + std::to_string(files.rlim_cur) +
             " with " + std::to_string(open) + " open, and the viewer needs " +
             std::to_string(LIMIT_MIN_FREE_DESCRIPTORS) + " free";
    }
  }
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY &&
      space.rlim_cur < LIMIT_MIN_ADDRESS_SPACE) {
    return "too little address space: the limit is " +
           std::to_string(space.rlim_cur / 1000000) + " MB, and the viewer needs " +
           std::to_string(LIMIT_MIN_ADDRESS_SPACE / 1000000) + " MB";
  }
  return std::nullopt;
}

}  // namespace yox::app
