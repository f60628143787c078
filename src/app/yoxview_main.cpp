// The desktop viewer. Its arguments, joined with single blanks, are the one
// document name; YOXVIEW_HOST=headless runs it with no display at all.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "shell/main_program.h"
#ifdef YOX_WITH_QT
#include "platform/qt/qt_host.h"
#endif

namespace {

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

bool headlessAsked() {
  const char* host = std::getenv("YOXVIEW_HOST");
  return host != nullptr && std::string_view(host) == "headless";
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before the desktop host sees the arguments, so that the name stays
  // exactly as given.
  const std::string commandLine = commandLineText(argc, argv);

  if (headlessAsked()) {
    platform::installHost(std::make_unique<platform::headless::HeadlessHost>());
  } else {
#ifdef YOX_WITH_QT
    if (!platform::qt::displayAvailable()) {
      std::cerr << "yoxview: no display found; yoxrender draws pages without one\n";
      return 1;
    }
    platform::installHost(platform::qt::makeQtHost(argc, argv, {}));
#else
    std::cerr << "yoxview: built without a desktop host; YOXVIEW_HOST=headless runs it "
                 "without a display, and yoxrender draws pages without one\n";
    return 1;
#endif
  }
  yox::programEntry(commandLine);
}
