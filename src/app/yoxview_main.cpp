// The desktop viewer. Its arguments, joined with single blanks, are the one
// document name; YOXVIEW_HOST=headless runs it with no display at all.
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "shell/main_program.h"
#ifdef YOX_WITH_QT
#include "platform/qt/qt_host.h"
#endif

namespace {

constexpr int STATUS_NO_DISPLAY = 1;
constexpr int STATUS_BAD_SETTING = 2;

// The arguments were split at blanks by the shell that started the program;
// joining them again gives back one name.
std::string commandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

enum class HostChoice { Desktop, Headless };

// YOXVIEW_HOST: unset or empty for the desktop, "qt" for the same, or
// "headless"; anything else is refused rather than taken for the default.
std::optional<HostChoice> hostChoice() {
  const char* host = std::getenv("YOXVIEW_HOST");
  const std::string_view value = host != nullptr ? host : "";
  if (value.empty() || value == "qt") return HostChoice::Desktop;
  if (value == "headless") return HostChoice::Headless;
  return std::nullopt;
}

// A desktop program holds descriptors for its display, fonts, dialogs and
// the toolkit's threads; the soft limit goes up to the hard one, as desktop
// sessions do for their programs.
// Under a limit of address space, every thread's own malloc arena (64 MB
// reserved each) is what runs out first, and a toolkit thread that cannot
// start leaves the viewer hung; the threads then share one arena.
void shareMallocArenas() {
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    ::mallopt(M_ARENA_MAX, 1);
  }
}

void raiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

#ifdef YOX_WITH_QT
constexpr int STATUS_NO_RESOURCES = 1;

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

// One line naming the resource that is short, or nothing.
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
#endif

}  // namespace

int main(int argc, char** argv) {
  // Every word of the command line is the document's name; the toolkit
  // sees only the program's name and takes its settings from the
  // environment.
  const std::string commandLine = commandLineText(argc, argv);
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};

  const std::optional<HostChoice> choice = hostChoice();
  if (!choice) {
    std::cerr << "yoxview: unknown YOXVIEW_HOST \"" << std::getenv("YOXVIEW_HOST")
              << "\"; accepted values: qt (the default), headless\n";
    return STATUS_BAD_SETTING;
  }
  raiseOpenFileLimit();
  shareMallocArenas();

  if (*choice == HostChoice::Headless) {
    platform::installHost(std::make_unique<platform::headless::HeadlessHost>());
  } else {
#ifdef YOX_WITH_QT
    if (const auto shortage = resourceShortage()) {
      std::cerr << "yoxview: " << *shortage << "\n";
      return STATUS_NO_RESOURCES;
    }
    if (const auto problem = platform::qt::displayProblem()) {
      std::cerr << "yoxview: " << *problem << "\n";
      return STATUS_NO_DISPLAY;
    }
    platform::installHost(platform::qt::makeQtHost(toolkitArgc, toolkitArgv, {}));
#else
    (void)toolkitArgc, (void)toolkitArgv;
    std::cerr << "yoxview: built without a desktop host; YOXVIEW_HOST=headless runs it "
                 "without a display, and yoxrender draws pages without one\n";
    return STATUS_NO_DISPLAY;
#endif
  }
  yox::programEntry(commandLine);
}
