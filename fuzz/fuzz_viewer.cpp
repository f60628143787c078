/*
 * Keeps one viewer alive across fuzz inputs and turns whatever goes wrong in it into a finding. A
 * start hands a new host to the platform and keeps a plain pointer to it, through which later
 * calls set the client size and collect what was drawn. The host passes drawing on to the headless
 * host and folds each call into a running digest. A broken expectation and the program's own end
 * both reach reportFinding, which throws while findingOf is at work and aborts otherwise. The
 * public calls that need a viewer go through fuzzViewer first, so they may come in any order.
 */
#include "fuzz/fuzz_viewer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "platform/user.h"
#include "shell/main_window.h"
#include "shell/one_page.h"
#include "testing/fresh_process.h"
#include "testing/program_seams.h"

namespace yox::fuzz {

using namespace win16;
namespace {

using platform::ClientSize;
using platform::HostFont;
using platform::HostWindow;

// What a finding becomes while findingOf runs an input: it unwinds the
// viewer back to findingOf, which gives its text.
struct Finding {
  std::string text;
};
// A count and not a flag, so that the end of a nested findingOf leaves the outer one still
// catching.
int replaying = 0;  // findingOf calls in progress

// Throws only while a findingOf is on the stack to catch it. It never returns, so code after a
// failed check may rely on the condition.
[[noreturn]] void reportFinding(const std::string& text) {
  if (replaying > 0) throw Finding{text};
  std::fprintf(stderr, "fuzz: %s\n", text.c_str());
  std::abort();
}

// FNV-1a over the values it is given.
class Digest {
 public:
  // Widens each value to 64 bits, with sign extension, and mixes them in argument order: an int of
  // -1 goes in as eight 0xFF bytes.
  template <typename... Values>
  void add(Values... values) {
    (addValue(static_cast<std::uint64_t>(values)), ...);
  }
  // The length goes in first, so that the split between runs counts: "ab" then "c" differs from
  // "a" then "bc".
  void addBytes(std::span<const std::uint8_t> bytes) {
    add(bytes.size());
    for (const std::uint8_t byte : bytes) mix(byte);
  }
  std::uint64_t value() const { return hash_; }

 private:
  void addValue(std::uint64_t value) {
    // Lowest byte first by shifting, whatever the byte order of the machine: 0x0102 mixes 02, 01
    // and six zeros.
    for (int i = 0; i < 8; ++i) mix(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void mix(std::uint8_t byte) { hash_ = (hash_ ^ byte) * 0x100000001B3u; }
  std::uint64_t hash_ = 0xCBF29CE484222325u;
};

// Taken field by field. Bytes after the face name's terminator do not count, and strnlen stops at
// the array's end when there is no terminator.
std::uint64_t fontRecordDigest(const win16::LOGFONT& lf) {
  Digest digest;
  digest.add(lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight,
             lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
             lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily);
  digest.addBytes(std::span(reinterpret_cast<const std::uint8_t*>(lf.lfFaceName),
                            strnlen(lf.lfFaceName, sizeof lf.lfFaceName)));
  return digest.value();
}

// The client area that the viewer starts with, before an input sets its own.
constexpr ClientSize FUZZ_FIRST_CLIENT{512, 728};

// The headless host's fonts, drawing and windows, with a client size that
// the fuzz input sets at any moment. There is no user: a dialog is
// cancelled at once, and a wait for input is a fault of the harness. The
// end of the program is a finding.
class FuzzHost final : public platform::Host {
 public:
  FuzzHost()
      : inner_(platform::headless::HeadlessOptions::forClient(FUZZ_FIRST_CLIENT)) {}

  void setClientSize(ClientSize size) { client_ = size; }
  Drawing takeDrawing() {
    // Copied before the reset below. Each call opens a new period from the digest's start value,
    // so two periods with the same calls compare equal.
    const Drawing drawing{drawn_.value(), paints_};
    drawn_ = Digest{};
    paints_ = 0;
    return drawing;
  }

  HostFont createFont(const win16::LOGFONT& lf) override {
    const HostFont font = inner_.createFont(lf);
    // Assignment replaces the record if the host gives out an id again.
    fonts_[font.id] = fontRecordDigest(lf);
    return font;
  }
  void deleteFont(HostFont font) override {
    fonts_.erase(font.id);
    inner_.deleteFont(font);
  }
  platform::TextExtent measureText(HostFont font,
                                   std::span<const std::uint8_t> bytes) override {
    return inner_.measureText(font, bytes);
  }
  void drawText(HostWindow window, const platform::TextDraw& text) override {
    const auto font = fonts_.find(text.font.id);
    // Must come before font->second is read: a font that was deleted, or never made here, has no
    // entry.
    require(font != fonts_.end(), "text is drawn in a font that exists");
    // The leading number, 1 to 4 across the drawing calls, keeps the kinds apart: a line and a
    // fill with equal coordinates still mix different bytes.
    drawn_.add(1, window.id, font->second, text.x, text.y, text.extent.width,
               text.extent.height, text.textColor, text.backColor,
               static_cast<int>(text.mode));
    drawn_.addBytes(text.bytes);
    inner_.drawText(window, text);
  }
  void drawLine(HostWindow window, const platform::LineDraw& line) override {
    drawn_.add(2, window.id, line.x1, line.y1, line.x2, line.y2, line.width, line.color);
    inner_.drawLine(window, line);
  }
  void fillRect(HostWindow window, const win16::RECT& rect,
                win16::COLORREF color) override {
    drawn_.add(3, window.id, rect.left, rect.top, rect.right, rect.bottom, color);
    inner_.fillRect(window, rect, color);
  }
  void present(HostWindow window, const win16::RECT& rect) override {
    drawn_.add(4, window.id, rect.left, rect.top, rect.right, rect.bottom);
    // Only present counts as a paint; text, lines and fills change the digest alone.
    ++paints_;
    inner_.present(window, rect);
  }
  ClientSize screenSize() override { return inner_.screenSize(); }
  HostWindow createWindow(const platform::WindowSpec& spec) override {
    return inner_.createWindow(spec);
  }
  void destroyWindow(HostWindow window) override { inner_.destroyWindow(window); }
  void setTitle(HostWindow window, const std::string& title) override {
    inner_.setTitle(window, title);
  }
  void setMenu(HostWindow window, const platform::MenuData& menu) override {
    inner_.setMenu(window, menu);
  }
  void setScrollBar(HostWindow window, const platform::ScrollBarState& state) override {
    inner_.setScrollBar(window, state);
  }
  // Answers from client_ for whichever window asks; the inner host is not told of the fuzzed size.
  ClientSize clientSize(HostWindow /*window*/) override { return client_; }
  std::optional<win16::POINT> clientOrigin(HostWindow window) override {
    return inner_.clientOrigin(window);
  }
  win16::COLORREF sysColor(int index) override { return inner_.sysColor(index); }
  void waitForInput() override {
    require(false, "the viewer never waits for input while it is fuzzed");
  }
  std::optional<std::string> chooseFile(const platform::FileChooserRequest&) override {
    return std::nullopt;
  }
  // A run-time error shows its box just before the program ends; the text
  // goes with the finding.
  void messageBox(HostWindow, const std::string& text, const std::string&,
                  std::uint16_t) override {
    lastBox_ = text;
  }
  // Builds, for example, "the viewer ended with status 1 after run-time error 7, no box". An error
  // number of 0 is left out. Inside findingOf the exception then unwinds through the viewer code
  // that asked for the end.
  [[noreturn]] void exitProcess(int status) override {
    std::string text = "the viewer ended with status " + std::to_string(status);
    if (const std::int16_t error = yox::testing::lastErrorNumber(); error != 0) {
      text += " after run-time error " + std::to_string(error);
    }
    text += lastBox_.empty() ? ", no box" : ", box \"" + lastBox_ + "\"";
    reportFinding(text);
  }

 private:
  platform::headless::HeadlessHost inner_;
  ClientSize client_ = FUZZ_FIRST_CLIENT;
  std::string lastBox_;
  std::map<std::uint32_t, std::uint64_t> fonts_;  // host font -> its record
  Digest drawn_;
  int paints_ = 0;
};

// Does not own the host: startFreshProcess receives the unique_ptr. Null whenever no viewer was
// started or the last one was ended here.
FuzzHost* runningHost = nullptr;

// The pointer is only compared, not followed, so it may be stale after a reset from elsewhere. The
// window is asked about last, once the current host is known to be ours.
bool viewerRunning() {
  return runningHost != nullptr && platform::hasHost() &&
         &platform::host() == static_cast<platform::Host*>(runningHost) &&
         IsWindow(mainWindow) != 0;
}

// A fresh viewer on a fresh fuzz host, started on the document named.
void startFuzzViewer(std::string_view document) {
  // Has to come before runningHost is set, because it clears it.
  endFuzzViewer();
  auto host = std::make_unique<FuzzHost>();
  // Taken before the move below, which leaves the unique_ptr empty.
  runningHost = host.get();
  // The end of the program is the host's: a finding.
  yox::testing::startFreshProcess(std::move(host), yox::testing::ProgramEnd::ByHost);
  startViewer(document);
}

}  // namespace

void fuzzViewer() {
  if (!viewerRunning()) startFuzzViewer("");
}

void openInFuzzViewer(const std::string& path) {
  startFuzzViewer(path);
  // Not reached when the start ends in a finding; findingOf then ends the viewer itself.
  endFuzzViewer();
}

void resizeClient(std::int16_t width, std::int16_t height) {
  fuzzViewer();
  // Set before the core is told, so that a size it asks for in response is already the new one.
  runningHost->setClientSize(ClientSize{width, height});
  platform::core().clientResized(mainWindow);
}

Drawing takeDrawing() {
  fuzzViewer();
  return runningHost->takeDrawing();
}

void endFuzzViewer() {
  // Dropped before the reset, so that it does not outlive the host.
  runningHost = nullptr;
  platform::setTrace(nullptr);
  yox::testing::endFreshProcess();
}

void require(bool condition, const char* expectation) {
  // The text is put together only on failure, so a check that holds builds no string.
  if (!condition) reportFinding(std::string("expectation broken: ") + expectation);
}

std::optional<std::string> findingOf(const std::function<void()>& input) {
  struct Replay {
    Replay() { ++replaying; }
    // Runs during unwinding too, so the count is already down when the handler below starts.
    // Exceptions other than Finding pass on to the caller.
    ~Replay() { --replaying; }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;
  };
  try {
    const Replay replay;
    input();
  } catch (const Finding& finding) {
    endFuzzViewer();
    return finding.text;
  }
  return std::nullopt;
}

}  // namespace yox::fuzz
