// Runs the viewer on the headless host with a tiny document and collects what
// one paint drew, as short readable lines:
//   "x,y:text"              a text output in the plain style of the page,
//   "x,y:text [attrs]"      with what differs from it: a face other than
//                           Arial, hNN, wNNN, i, u, s, fg=RRGGBB-as-COLORREF,
//                           bg=...,
//   "line x1,y1-x2,y2 wW cC" a line.
// Fixed metrics: a font of cell height h is h / 2 pixels per byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "testing/fresh_process.h"

namespace yox::test {

using yox::testing::ProgramExit;

// One drawing operation of the trace, decoded.
struct TraceOp {
  std::string op;  // "paint", "text" or "line"
  std::int64_t x = 0, y = 0, w = 0, h = 0;
  std::string text;  // the bytes drawn
  std::string face;
  std::int64_t height = 0, weight = 0, italic = 0, underline = 0, strike = 0;
  std::uint32_t fg = 0, bg = 0;
  std::int64_t x2 = 0, y2 = 0, width = 0;
  std::uint32_t color = 0;
  std::int64_t scroll = 0;
};

std::vector<TraceOp> parseTrace(std::string_view trace);
std::string describe(const TraceOp& op);

// A running viewer with its main window, no document yet.
class Viewer {
 public:
  explicit Viewer(platform::ClientSize client = {400, 300});
  explicit Viewer(std::unique_ptr<platform::Host> host);
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Puts the bytes into the document buffer as a load does, and prepares the
  // window's device context for them.
  void load(std::string_view bytes);
  // A scroll-bar thumb request to the position.
  void scroll(std::int16_t position);
  // One paint of the whole window; its trace as written, and decoded with
  // its "paint" record first.
  std::string paintTrace();
  std::vector<TraceOp> paint();
  // One paint, described without its "paint" record.
  std::vector<std::string> paintLines();
};

// A viewer of that client size, the document loaded and scrolled, one paint.
std::vector<std::string> renderLines(std::string_view document,
                                     platform::ClientSize client = {400, 300},
                                     std::int16_t scroll = 0);

}  // namespace yox::test
