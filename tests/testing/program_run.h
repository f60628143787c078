// Runs the viewer in-process on a fresh headless host and catches its end, so
// that tests can script the input, run the real program flow and look at
// what it left behind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "testing/fresh_process.h"

namespace yox::test {

// What the exit handler throws instead of ending the test process.
using yox::testing::ProgramExit;

// A message box as the host was asked to show it.
struct BoxCall {
  platform::HostWindow owner;
  std::string text;
  std::string caption;
  std::uint16_t style = 0;
};

// Hooks that run inside the host's modal dialogs, while they are shown, and
// the boxes that were shown.
struct ModalHooks {
  std::vector<BoxCall> boxes;
  std::function<void(const std::string& text)> messageBox;
  std::function<void(const platform::FileChooserRequest& request)> fileChooser;
};

// A fixture with a fresh program, platform and headless host in every test.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts over on a new host with these options.
  void useHost(platform::headless::HeadlessOptions options);
  platform::headless::HeadlessHost& host() { return *host_; }
  ModalHooks& hooks() { return *hooks_; }

  // The program's whole flow, from the class registration to its end.
  int runProgram(std::string_view commandLine);
  // The flow up to the command loop, as programEntry runs it.
  void startProgram(std::string_view commandLine);
  // Runs `step`, which has to end the program, and gives its exit status;
  // -1 (and a test failure) when it returned instead.
  int exitStatusOf(const std::function<void()>& step);

  // The host's record of the main window while it exists.
  const platform::headless::HeadlessHost::WindowRecord* mainWindowRecord() const;

 public:
  // A directory of this test's own, removed at its end.
  const std::filesystem::path& tempDir();
  std::string writeFile(const std::string& name, std::string_view bytes);

 private:
  platform::headless::HeadlessHost* host_ = nullptr;
  std::shared_ptr<ModalHooks> hooks_;
  std::filesystem::path tempDir_;
};

// The bytes of the loaded document, read through its handle.
std::string documentBytes();

}  // namespace yox::test
