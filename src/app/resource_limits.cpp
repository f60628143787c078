#include "app/resource_limits.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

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

// The threads that the toolkit starts beside the main one, measured on
// Debian 12 with Qt 6.4: the display's event readers (one under X, two
// under Wayland), the session bus's connection (started whether or not
// there is a bus; the accessibility bridge waits for it), the file
// chooser's file information, and a drawing pool of up to one thread per
// processor that the process may run on. A thread that cannot start is
// never reported to whoever waits for it: the toolkit then waits forever.
constexpr unsigned LIMIT_TOOLKIT_THREADS = 4;
// The trial threads do nothing; a small stack keeps the trial from costing
// address space.
constexpr std::size_t TRIAL_THREAD_STACK = 64 * 1024;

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

// The processors that the process may run on: the size of the toolkit's
// drawing pool.
unsigned processorsToRunOn() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

// Whether a limit of `limit` processes leaves room for `more` threads
// whatever the user runs: the user's processes and threads, which the
// limit counts, are among the tasks of the whole system, which the kernel
// counts for its load figures. Reading that count takes microseconds;
// trying threads takes milliseconds (1 to 4 ms for 19 of them on a
// machine of 15 processors, against a start of about 60 ms), so threads
// are tried only when this count leaves the question open.
bool roomForTasks(rlim_t limit, unsigned more) {
  std::ifstream load("/proc/loadavg");
  double averages[3];
  char slash = 0;
  unsigned long running = 0, tasks = 0;
  if (!(load >> averages[0] >> averages[1] >> averages[2] >> running >> slash >> tasks) ||
      slash != '/') {
    return false;
  }
  return limit >= tasks + more;
}

void* waitAtGate(void* gate) {
  const std::lock_guard<std::mutex> pass(*static_cast<std::mutex*>(gate));
  return nullptr;
}

// How many of `wanted` threads can run at once beside this one: each is
// started and held until the last has been tried, then all end. Whatever
// refuses a thread refuses these as it would the toolkit's; the other
// processes of the user are counted as they are at that moment.
unsigned startableThreads(unsigned wanted) {
  std::mutex gate;
  gate.lock();
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setstacksize(&attributes, TRIAL_THREAD_STACK);
  std::vector<pthread_t> started;
  started.reserve(wanted);
  while (started.size() < wanted) {
    pthread_t thread;
    if (::pthread_create(&thread, &attributes, &waitAtGate, &gate) != 0) break;
    started.push_back(thread);
  }
  ::pthread_attr_destroy(&attributes);
  gate.unlock();
  for (const pthread_t thread : started) ::pthread_join(thread, nullptr);
  return static_cast<unsigned>(started.size());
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
  const unsigned threads = LIMIT_TOOLKIT_THREADS + processorsToRunOn();
  rlimit processes{};
  const bool processLimit =
      ::getrlimit(RLIMIT_NPROC, &processes) == 0 && processes.rlim_cur != RLIM_INFINITY;
  if (processLimit && !roomForTasks(processes.rlim_cur, threads)) {
    if (const unsigned room = startableThreads(threads); room < threads) {
      std::string line = "too few threads: " + std::to_string(room) +
                         " more could be started, and the viewer needs " +
                         std::to_string(threads);
      if (processLimit) {
        line += " (the user's limit of processes is " +
                std::to_string(processes.rlim_cur) + ")";
      }
      return line;
    }
  }
  return std::nullopt;
}

}  // namespace yox::app
