// The platform contract: what the system relies on from the core together
// with a host, written once as value-parameterised tests over a host
// factory. Each host's test program instantiates it:
//
//   INSTANTIATE_TEST_SUITE_P(Headless, PlatformContract,
//       ::testing::Values(HostFactory{"headless", [] { return makeHost(); }}),
//       hostName);
//
// The tests ask the host for every metric (client sizes, text extents,
// screen size) instead of assuming one. The user's side of the host (waits
// for input, dialogs, the end of the process) is played by RecordingHost.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "contract/recording_host.h"
#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/user.h"

namespace platform::contract {

struct HostFactory {
  std::string name;  // part of the test names: letters, digits and '_'
  std::function<std::unique_ptr<Host>()> make;
};

std::string hostName(const ::testing::TestParamInfo<HostFactory>& info);
void PrintTo(const HostFactory& factory, std::ostream* out);

struct SeenMessage {
  win16::HWND hwnd;
  win16::UINT message;
  win16::WPARAM wParam;
  win16::LPARAM lParam;
};

// A message number of the program's own, outside the platform's.
inline constexpr win16::UINT TEST_MESSAGE = 0x0400;

struct WindowOptions {
  win16::DWORD style = win16::WS_OVERLAPPEDWINDOW | win16::WS_VSCROLL | win16::WS_VISIBLE;
  win16::UINT classStyle = win16::CS_OWNDC | win16::CS_HREDRAW | win16::CS_VREDRAW;
  win16::WORD background = win16::COLOR_WINDOW + 1;
};

class PlatformContract : public ::testing::TestWithParam<HostFactory> {
 public:
  // Answers a message for the test, or leaves it to the default processing.
  using Handler = std::function<std::optional<win16::LRESULT>(
      win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM)>;

 protected:
  void SetUp() override;
  void TearDown() override;

  RecordingHost& rec() { return *recording_; }

  // A class of its own for each window; its name.
  std::string registerClass(const WindowOptions& options);
  // A window of a class of its own, 320 x 240 at (16, 24).
  win16::HWND makeWindow(const WindowOptions& options = {});
  // Paints the window once, so that nothing of it is left invalid.
  void validate(win16::HWND hwnd);
  // The next message; waiting for input is a fault of the test.
  win16::MSG take();
  // Message numbers that reached the window procedure, in order.
  std::vector<win16::UINT> messagesSeen() const;

  static std::vector<SeenMessage> seen;
  static Handler handler;
  static win16::LRESULT windowProc(win16::HWND hwnd, win16::UINT message,
                                   win16::WPARAM wParam, win16::LPARAM lParam);

 private:
  RecordingHost* recording_ = nullptr;
  int classes_ = 0;
};

}  // namespace platform::contract
