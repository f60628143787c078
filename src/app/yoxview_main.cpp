// The desktop viewer. Its arguments, joined with single blanks, are the one
// document name; YOXVIEW_HOST=headless runs it with no display at all.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/program_identity.h"
#include "app/resource_limits.h"
#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "shell/main_program.h"
#ifdef YOX_WITH_QT
#include "platform/qt/qt_host.h"
#endif

namespace {

constexpr int STATUS_NO_DISPLAY = 1;
constexpr int STATUS_BAD_SETTING = 2;
constexpr int STATUS_NO_RESOURCES = 1;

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
  yox::app::raiseOpenFileLimit();
  yox::app::shareMallocArenas();
  // The same limits on every host, so that a run without a display ends
  // as the desktop's would.
  if (const auto shortage = yox::app::resourceShortage()) {
    std::cerr << "yoxview: " << *shortage << "\n";
    return STATUS_NO_RESOURCES;
  }

  if (*choice == HostChoice::Headless) {
    platform::installHost(std::make_unique<platform::headless::HeadlessHost>());
  } else {
#ifdef YOX_WITH_QT
    const std::string withoutDisplay =
        std::string(yox::app::RENDERER_NAME) + " draws pages without one";
    if (const auto problem = platform::qt::displayProblem(withoutDisplay)) {
      std::cerr << "yoxview: " << *problem << "\n";
      return STATUS_NO_DISPLAY;
    }
    platform::qt::QtHostOptions options;
    options.desktopId = yox::app::DESKTOP_ID;
    options.iconImage = yox::app::viewerIconImage();
    options.resourceExhaustedStatus = STATUS_NO_RESOURCES;
    platform::installHost(platform::qt::makeQtHost(toolkitArgc, toolkitArgv, options));
#else
    (void)toolkitArgc, (void)toolkitArgv;
    std::cerr << "yoxview: built without a desktop host; YOXVIEW_HOST=headless runs it "
                 "without a display, and yoxrender draws pages without one\n";
    return STATUS_NO_DISPLAY;
#endif
  }
  yox::programEntry(commandLine);
}
