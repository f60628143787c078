/*
 * Puts a headless host behind a wrapper that records message boxes and calls the test's hooks,
 * then runs the program's entry points against it. useHost has to come before a run, since it
 * starts the fresh process and replaces both host and hooks. The program's end arrives as a
 * ProgramExit exception, which exitStatusOf turns into a plain status. Files for a test go into a
 * temporary directory made on first demand and removed in TearDown.
 */
#include "program_run.h"

#include <stdlib.h>

#include <fstream>
#include <system_error>

#include "document/document_loader.h"
#include "platform/core.h"
#include "platform/kernel.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "shell/one_page.h"
#include "support/runtime_error.h"
#include "testing/fresh_process.h"

namespace yox::test {

using namespace win16;
namespace {

using platform::headless::HeadlessHost;
using platform::headless::HeadlessOptions;

// Hands every call to the headless host, and runs the test's hooks while a
// modal dialog of the host is shown.
class HookedHost final : public platform::Host {
 public:
  // The headless host is owned here alone, while the hooks are shared with the fixture, which sets
  // callbacks and reads the recorded boxes.
  HookedHost(std::unique_ptr<HeadlessHost> inner, std::shared_ptr<ModalHooks> hooks)
      : inner_(std::move(inner)), hooks_(std::move(hooks)) {}

  platform::HostFont createFont(const win16::LOGFONT& lf) override {
    return inner_->createFont(lf);
  }
  void deleteFont(platform::HostFont font) override { inner_->deleteFont(font); }
  platform::TextExtent measureText(platform::HostFont font,
                                   std::span<const std::uint8_t> bytes) override {
    return inner_->measureText(font, bytes);
  }
  void drawText(platform::HostWindow window, const platform::TextDraw& text) override {
    inner_->drawText(window, text);
  }
  void drawLine(platform::HostWindow window, const platform::LineDraw& line) override {
    inner_->drawLine(window, line);
  }
  void fillRect(platform::HostWindow window, const win16::RECT& rect,
                win16::COLORREF color) override {
    inner_->fillRect(window, rect, color);
  }
  void present(platform::HostWindow window, const win16::RECT& rect) override {
    inner_->present(window, rect);
  }
  platform::ClientSize screenSize() override { return inner_->screenSize(); }
  platform::HostWindow createWindow(const platform::WindowSpec& spec) override {
    return inner_->createWindow(spec);
  }
  void destroyWindow(platform::HostWindow window) override {
    inner_->destroyWindow(window);
  }
  void setTitle(platform::HostWindow window, const std::string& title) override {
    inner_->setTitle(window, title);
  }
  void setMenu(platform::HostWindow window, const platform::MenuData& menu) override {
    inner_->setMenu(window, menu);
  }
  void setScrollBar(platform::HostWindow window,
                    const platform::ScrollBarState& state) override {
    inner_->setScrollBar(window, state);
  }
  platform::ClientSize clientSize(platform::HostWindow window) override {
    return inner_->clientSize(window);
  }
  std::optional<win16::POINT> clientOrigin(platform::HostWindow window) override {
    return inner_->clientOrigin(window);
  }
  win16::COLORREF sysColor(int index) override { return inner_->sysColor(index); }
  void waitForInput() override { inner_->waitForInput(); }
  std::optional<std::string> chooseFile(
      const platform::FileChooserRequest& request) override {
    // Called before the host answers, so the hook sees the program as it stands when the chooser
    // opens.
    if (hooks_->fileChooser) hooks_->fileChooser(request);
    return inner_->chooseFile(request);
  }
  void messageBox(platform::HostWindow owner, const std::string& text,
                  const std::string& caption, std::uint16_t style) override {
    // Recorded first, because the calls below may leave by ProgramExit, for instance when a
    // command raises an error while the box is open. Nested boxes are therefore listed in the
    // order they opened.
    hooks_->boxes.push_back(BoxCall{owner, text, caption, style});
    if (hooks_->messageBox) hooks_->messageBox(text);
    inner_->messageBox(owner, text, caption, style);
  }
  [[noreturn]] void exitProcess(int status) override { inner_->exitProcess(status); }

 private:
  std::unique_ptr<HeadlessHost> inner_;
  std::shared_ptr<ModalHooks> hooks_;
};

}  // namespace

void ProgramTest::SetUp() { useHost({}); }

void ProgramTest::TearDown() {
  yox::testing::endFreshProcess();
  // The pointer is only borrowed, so it must not outlast the process that was given the host.
  host_ = nullptr;
  if (!tempDir_.empty()) {
    std::error_code ignored;
    // The error code overload reports failure without throwing, so a directory that can't be
    // removed does not fail the test.
    std::filesystem::remove_all(tempDir_, ignored);
  }
}

void ProgramTest::useHost(HeadlessOptions options) {
  auto headless = std::make_unique<HeadlessHost>(options);
  // Taken before the move below, which leaves `headless` empty.
  host_ = headless.get();
  // Callbacks and boxes of the previous host are dropped here, so tests set their hooks after
  // calling useHost.
  hooks_ = std::make_shared<ModalHooks>();
  yox::testing::startFreshProcess(
      std::make_unique<HookedHost>(std::move(headless), hooks_));
}

int ProgramTest::runProgram(std::string_view commandLine) {
  return exitStatusOf([&] { programEntry(commandLine); });
}

void ProgramTest::startProgram(std::string_view commandLine) { startViewer(commandLine); }

int ProgramTest::exitStatusOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const ProgramExit& exit) {
    // Only ProgramExit counts as an end; other exceptions pass through to the caller.
    return exit.status;
  }
  // ADD_FAILURE notes the failure but does not leave the function, hence the explicit -1.
  ADD_FAILURE() << "the program did not end";
  return -1;
}

const HeadlessHost::WindowRecord* ProgramTest::mainWindowRecord() const {
  return host_->window(platform::core().hostWindowOf(mainWindow));
}

const std::filesystem::path& ProgramTest::tempDir() {
  if (tempDir_.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "yoxview-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, which is why the pattern is a modifiable
    // string. The finished name is kept, so later calls return the same directory.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
    tempDir_ = pattern;
  }
  return tempDir_;
}

std::string ProgramTest::writeFile(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = tempDir() / name;
  // Binary mode and the explicit length below keep "\r" and zero bytes exactly as given.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream's destructor flushes and closes the file on return, before the caller can load it.
  return path.string();
}

std::string documentBytes() {
  // No document and an empty one both read as an empty string, and neither is locked.
  if (!documentBuffer.handle || documentBuffer.length == 0) return {};
  const auto* bytes = static_cast<const char*>(win16::GlobalLock(documentBuffer.handle));
  // Copied while locked, since the pointer may be used only until GlobalUnlock; the length is
  // passed so that zero bytes don't cut the text short.
  std::string copy(bytes, static_cast<std::size_t>(documentBuffer.length));
  win16::GlobalUnlock(documentBuffer.handle);
  return copy;
}

}  // namespace yox::test
