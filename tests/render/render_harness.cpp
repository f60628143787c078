#include "render_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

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
#include "testing/platform_seams.h"
#include "testing/program_seams.h"

namespace yox::test {

using namespace win16;

namespace {

// Trace strings carry each byte b as the character U+00bb in UTF-8, with
// JSON escapes where JSON needs them.
std::string decodeString(std::string_view s, std::size_t& i) {
  std::string bytes;
  ++i;  // opening quote
  while (i < s.size() && s[i] != '"') {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\\') {
      const char e = s.at(i + 1);
      if (e == 'u') {
        bytes.push_back(
            static_cast<char>(std::stoi(std::string(s.substr(i + 2, 4)), nullptr, 16)));
        i += 6;
        continue;
      }
      const std::map<char, char> simple{{'"', '"'},  {'\\', '\\'}, {'/', '/'},
                                        {'n', '\n'}, {'r', '\r'},  {'t', '\t'},
                                        {'b', '\b'}, {'f', '\f'}};
      bytes.push_back(simple.at(e));
      i += 2;
    } else if (c >= 0xC2 && c <= 0xC3) {
      const auto next = static_cast<unsigned char>(s.at(i + 1));
      bytes.push_back(static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F)));
      i += 2;
    } else {
      bytes.push_back(static_cast<char>(c));
      ++i;
    }
  }
  ++i;  // closing quote
  return bytes;
}

TraceOp parseLine(std::string_view line) {
  std::map<std::string, std::string> strings;
  std::map<std::string, std::int64_t> numbers;
  std::size_t i = 1;  // after '{'
  while (i < line.size() && line[i] != '}') {
    if (line[i] == ',') ++i;
    const std::string key = decodeString(line, i);
    ++i;  // ':'
    if (line[i] == '"') {
      strings[key] = decodeString(line, i);
    } else {
      std::size_t used = 0;
      numbers[key] = std::stoll(std::string(line.substr(i)), &used);
      i += used;
    }
  }
  TraceOp op;
  op.op = strings.at("op");
  const auto number = [&](const char* key) {
    const auto it = numbers.find(key);
    return it == numbers.end() ? 0 : it->second;
  };
  if (op.op == "paint") {
    op.w = number("width");
    op.h = number("height");
    op.scroll = number("scroll");
  } else if (op.op == "text") {
    op.x = number("x");
    op.y = number("y");
    op.w = number("w");
    op.h = number("h");
    op.text = strings.at("text");
    op.face = strings.at("face");
    op.height = number("height");
    op.weight = number("weight");
    op.italic = number("italic");
    op.underline = number("underline");
    op.strike = number("strike");
    op.fg = static_cast<std::uint32_t>(number("fg"));
    op.bg = static_cast<std::uint32_t>(number("bg"));
  } else if (op.op == "line") {
    op.x = number("x1");
    op.y = number("y1");
    op.x2 = number("x2");
    op.y2 = number("y2");
    op.width = number("width");
    op.color = static_cast<std::uint32_t>(number("color"));
  }
  return op;
}

std::string hex6(std::uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%06x", v);
  return buffer;
}

}  // namespace

std::vector<TraceOp> parseTrace(std::string_view trace) {
  std::vector<TraceOp> ops;
  std::size_t start = 0;
  while (start < trace.size()) {
    std::size_t end = trace.find('\n', start);
    if (end == std::string_view::npos) end = trace.size();
    if (end > start) ops.push_back(parseLine(trace.substr(start, end - start)));
    start = end + 1;
  }
  return ops;
}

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

Viewer::Viewer(std::unique_ptr<platform::Host> host) {
  yox::testing::resetProgramState();
  platform::testing::resetPlatform();
  platform::installHost(std::move(host));
  platform::testing::setExitHandler([](int status) { throw ProgramExit{status}; });
  registerWindowClass();
  initFloatingPoint();
  startUp("");
}

Viewer::~Viewer() {
  platform::setTrace(nullptr);
  yox::testing::resetProgramState();
  platform::testing::resetPlatform();
}

void Viewer::load(std::string_view bytes) {
  releaseDocument();
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
  ASSERT_TRUE(block);
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  documentBuffer = DocumentBuffer{block, static_cast<std::int32_t>(bytes.size())};
  initDocumentView(mainWindow, documentBuffer.handle, documentBuffer.length);
}

void Viewer::scroll(std::int16_t position) {
  SendMessage(mainWindow, WM_VSCROLL, SB_THUMBPOSITION,
              static_cast<LPARAM>(MAKELONG(static_cast<WORD>(position), 0)));
}

std::string Viewer::paintTrace() {
  std::ostringstream out;
  platform::setTrace(&out);
  InvalidateRect(mainWindow, nullptr, TRUE);
  UpdateWindow(mainWindow);
  platform::setTrace(nullptr);
  return out.str();
}

std::vector<TraceOp> Viewer::paint() { return parseTrace(paintTrace()); }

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
