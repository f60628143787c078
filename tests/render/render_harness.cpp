/*
 * Runs the viewer program inside the test process and turns what it draws into short strings that
 * tests can compare. Constructing a Viewer starts the program on a host, load puts a document into
 * its global buffer, and scroll sends it a window message. A paint is captured as trace text,
 * which parseTrace decodes into flat operations and describe turns into lines; renderLines walks
 * this whole path for one document. Viewer has no data members and works on program globals such
 * as mainWindow and documentBuffer, so keep one alive at a time.
 */
#include "render_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "document/document_loader.h"
#include "document/document_view.h"
#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "support/floating_point.h"
#include "support/runtime_error.h"
#include "testing/fresh_process.h"
#include "testing/page_trace.h"

namespace yox::test {

using namespace win16;

namespace {

// One record of the trace as the harness's flat operation.
struct ToOp {
  // std::visit picks the overload by record type, so a new kind of trace record needs one here
  // too. Fields that a kind does not set keep their zero defaults.
  TraceOp operator()(const yox::testing::TracedPaint& paint) const {
    TraceOp op;
    op.op = "paint";
    op.w = paint.clientWidth;
    op.h = paint.clientHeight;
    op.scroll = paint.scroll;
    return op;
  }
  // h is the height of the output and height that of its font; describe prints only the font's.
  TraceOp operator()(const yox::testing::TracedText& text) const {
    TraceOp op;
    op.op = "text";
    op.x = text.x;
    op.y = text.y;
    op.w = text.width;
    op.h = text.height;
    op.text = text.bytes;
    op.face = text.face;
    op.height = text.fontHeight;
    op.weight = text.weight;
    op.italic = text.italic ? 1 : 0;
    op.underline = text.underline ? 1 : 0;
    op.strike = text.strikeOut ? 1 : 0;
    op.fg = text.textColor;
    op.bg = text.backColor;
    return op;
  }
  // The pen's width goes into width, because w holds an extent in the other kinds.
  TraceOp operator()(const yox::testing::TracedLine& line) const {
    TraceOp op;
    op.op = "line";
    op.x = line.x1;
    op.y = line.y1;
    op.x2 = line.x2;
    op.y2 = line.y2;
    op.width = line.width;
    op.color = line.color;
    return op;
  }
};

// Six digits are a minimum: 0xFF gives "0000ff", but a background of -1 gives "ffffffff".
std::string hex6(std::uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%06x", v);
  return buffer;
}

}  // namespace

std::vector<TraceOp> parseTrace(std::string_view trace) {
  std::vector<TraceOp> ops;
  for (const yox::testing::TraceRecord& record : yox::testing::readTrace(trace)) {
    ops.push_back(std::visit(ToOp{}, record));
  }
  return ops;
}

// Expected strings in the tests rely on this exact format and on the order of the attributes.
std::string describe(const TraceOp& op) {
  if (op.op == "line") {
    return "line " + std::to_string(op.x) + "," + std::to_string(op.y) + "-" +
           std::to_string(op.x2) + "," + std::to_string(op.y2) + " w" +
           std::to_string(op.width) + " c" + hex6(op.color);
  }
  if (op.op == "paint") {
    return "paint " + std::to_string(op.w) + "x" + std::to_string(op.h) + " s" +
           std::to_string(op.scroll);
  }
  std::string attrs;
  // One attribute: a short name and, for most, its value.
  const auto add = [&](std::string_view name, const std::string& value = {}) {
    if (!attrs.empty()) attrs += ' ';
    attrs += name;
    attrs += value;
  };
  if (op.face != "Arial") add(op.face);
  if (op.height != 16) add("h", std::to_string(op.height));
  if (op.weight != 400) add("w", std::to_string(op.weight));
  if (op.italic) add("i");
  if (op.underline) add("u");
  if (op.strike) add("s");
  if (op.fg != 0) add("fg=", hex6(op.fg));
  // The plain background is white, so a black one is printed as bg=000000, while black text prints
  // nothing.
  if (op.bg != 0xFFFFFF) add("bg=", hex6(op.bg));
  std::string line = std::to_string(op.x) + "," + std::to_string(op.y) + ":" + op.text;
  if (!attrs.empty()) line += " [" + attrs + "]";
  return line;
}

namespace {

std::unique_ptr<platform::Host> headlessHost(platform::ClientSize client) {
  platform::headless::HeadlessOptions options;
  options.screen = {1024, 768};
  options.clientSize = client;
  return std::make_unique<platform::headless::HeadlessHost>(options);
}

}  // namespace

Viewer::Viewer(platform::ClientSize client) : Viewer(headlessHost(client)) {}

// The host must be in place before anything calls the platform, and the window class must be
// registered before startUp.
Viewer::Viewer(std::unique_ptr<platform::Host> host) {
  yox::testing::startFreshProcess(std::move(host));
  registerWindowClass();
  initFloatingPoint();
  startUp("");
}

// paintTrace points the trace at a local stream, so an exception leaving it early would otherwise
// leave a dangling pointer during teardown.
Viewer::~Viewer() {
  platform::setTrace(nullptr);
  yox::testing::endFreshProcess();
}

// The old document is released first because its handle is overwritten below. A failed ASSERT
// leaves only this function, not the calling test.
void Viewer::load(std::string_view bytes) {
  releaseDocument();
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
  ASSERT_TRUE(block);
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  documentBuffer = DocumentBuffer{block, static_cast<std::int32_t>(bytes.size())};
  initDocumentView(mainWindow, documentBuffer.handle, documentBuffer.length);
}

// The position travels in the low word of lParam, as in 16-bit Windows.
void Viewer::scroll(std::int16_t position) {
  SendMessage(mainWindow, WM_VSCROLL, SB_THUMBPOSITION,
              static_cast<LPARAM>(MAKELONG(static_cast<WORD>(position), 0)));
}

// UpdateWindow paints before it returns, so the trace is complete when it is switched off.
std::string Viewer::paintTrace() {
  std::ostringstream out;
  platform::setTrace(&out);
  InvalidateRect(mainWindow, nullptr, TRUE);
  UpdateWindow(mainWindow);
  platform::setTrace(nullptr);
  return out.str();
}

std::vector<TraceOp> Viewer::paint() { return parseTrace(paintTrace()); }

// The first record must be the paint itself; it is checked, then skipped by starting at 1.
std::vector<std::string> Viewer::paintLines() {
  const std::vector<TraceOp> ops = paint();
  EXPECT_FALSE(ops.empty());
  if (!ops.empty()) {
    EXPECT_EQ(ops.front().op, "paint");
  }
  std::vector<std::string> lines;
  for (std::size_t i = 1; i < ops.size(); ++i) lines.push_back(describe(ops[i]));
  return lines;
}

std::vector<std::string> renderLines(std::string_view document,
                                     platform::ClientSize client, std::int16_t scroll) {
  Viewer viewer(client);
  viewer.load(document);
  if (scroll != 0) viewer.scroll(scroll);
  return viewer.paintLines();
}

}  // namespace yox::test
