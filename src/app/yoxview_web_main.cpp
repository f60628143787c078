// The viewer in a web browser. The page's address gives what the command
// line gives on the desktop: `?doc=NAME` the document to open (which the
// page has fetched into the program's files under that name), and `?trace`
// sends the drawing trace of every paint to the console.
#include <memory>

#include "app/program_identity.h"
#include "platform/core.h"
#include "platform/web/web_host.h"
#include "render/text_style.h"
#include "shell/main_program.h"
#include "shell/main_window.h"

int main() {
  const platform::web::PageRequest request = platform::web::pageRequest();
  static platform::web::ConsoleLines console;
  if (request.trace) platform::setTraceSink(&console);
  platform::installHost(platform::web::makeWebHost(platform::web::WebHostOptions{
      .programName = std::string(yox::app::VIEWER_NAME),
      .openCommand = static_cast<std::uint16_t>(yox::CMD_OPEN),
      .headings = yox::headingStyles()}));
  yox::programEntry(request.documentName);
}
