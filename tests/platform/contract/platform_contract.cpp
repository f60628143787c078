/*
 * Gives each contract test a freshly reset platform running on the host under test, wrapped in a
 * RecordingHost. Windows made through the fixture share one window procedure, which logs a message
 * in `seen`, offers it to `handler`, and falls back to DefWindowProc when the handler gives no
 * answer. A test therefore steers messages through `handler` and checks them through `seen`.
 */
#include "contract/platform_contract.h"

#include <string>

#include "platform/core.h"
#include "testing/platform_seams.h"

namespace platform::contract {

using namespace win16;

// Static because the window procedure is a plain function pointer with no fixture object to reach;
// SetUp clears both.
std::vector<SeenMessage> PlatformContract::seen;
PlatformContract::Handler PlatformContract::handler;

std::string hostName(const ::testing::TestParamInfo<HostFactory>& info) {
  return info.param.name;
}

void PlatformContract::SetUp() {
  testing::resetPlatform();
  seen.clear();
  handler = nullptr;
  auto recording = std::make_unique<RecordingHost>(GetParam().make());
  // Taken before the move, since installHost receives the ownership; the pointer is only borrowed.
  recording_ = recording.get();
  installHost(std::move(recording));
}

void PlatformContract::TearDown() {
  // Goes first, because the handler may refer to locals of the finished test body.
  handler = nullptr;
  testing::resetPlatform();
  recording_ = nullptr;
}

LRESULT PlatformContract::windowProc(HWND hwnd, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
  // Logged before the handler runs, so messages sent from within it follow the outer one.
  seen.push_back(SeenMessage{hwnd, message, wParam, lParam});
  if (handler) {
    if (const std::optional<LRESULT> result = handler(hwnd, message, wParam, lParam)) {
      return *result;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void PrintTo(const HostFactory& factory, std::ostream* out) { *out << factory.name; }

std::string PlatformContract::registerClass(const WindowOptions& options) {
  std::string name = "contract" + std::to_string(++classes_);
  WNDCLASS wc{};
  wc.style = options.classStyle;
  wc.lpfnWndProc = &PlatformContract::windowProc;
  wc.hInstance = programInstance();
  wc.hbrBackground = HBRUSH{options.background};
  wc.lpszClassName = name.c_str();
  EXPECT_NE(RegisterClass(&wc), 0);
  return name;
}

HWND PlatformContract::makeWindow(const WindowOptions& options) {
  const std::string name = registerClass(options);
  const HWND hwnd = CreateWindow(name.c_str(), "Contract", options.style, 16, 24, 320,
                                 240, HWND{}, HMENU{}, programInstance(), nullptr);
  EXPECT_TRUE(hwnd);
  return hwnd;
}

void PlatformContract::validate(HWND hwnd) {
  PAINTSTRUCT ps{};
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
}

MSG PlatformContract::take() {
  MSG msg{};
  GetMessage(&msg, HWND{}, 0, 0);
  return msg;
}

std::vector<UINT> PlatformContract::messagesSeen() const {
  std::vector<UINT> numbers;
  for (const SeenMessage& m : seen) numbers.push_back(m.message);
  return numbers;
}

}  // namespace platform::contract
