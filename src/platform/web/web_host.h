// The host in a web browser: the window is the page, with its menu bar, a
// canvas for the client area and the vertical scroll bar beside it; text is
// measured with the table of font units that the build made from the same
// font files as the other hosts use, and drawn with those files.
//
// The program runs on the page's own thread. Whenever it waits (for input,
// for the file chooser, for a message box) it is suspended and the page
// returns to the browser's event loop; the page's input goes into the
// core while it waits, and wakes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/heading_styles.h"
#include "platform/host.h"
#include "platform/trace_sink.h"

namespace platform::web {

struct WebHostOptions {
  // The program's name, as the page names it once the program has ended.
  std::string programName;
  // The menu command that opens a document through the file chooser: a file
  // dropped on the page is opened as if that command had chosen it.
  std::uint16_t openCommand = 0;
  // How headings look, so that the page's text for screen readers has the
  // lines drawn in a heading's look as headings of their level.
  HeadingStyles headings;
};

std::unique_ptr<Host> makeWebHost(const WebHostOptions& options);

// What the page's address asks for: `doc=NAME` names the document to open
// at start (the page has fetched it into the program's files under that
// name), `trace` sends the drawing trace to the console.
struct PageRequest {
  std::string documentName;
  bool trace = false;
};
PageRequest pageRequest();

// The browser's console, one message per line of the drawing trace.
class ConsoleLines final : public TraceSink {
 public:
  void writeLine(std::string_view line) override;
};

}  // namespace platform::web
