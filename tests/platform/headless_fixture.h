// A fresh core on a headless host, with one window class whose procedure
// records every message and lets a test answer some of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "platform/user.h"
#include "testing/platform_seams.h"

namespace platform::headless {

class HeadlessFixture : public ::testing::Test {
 public:
  using Handler = std::function<std::optional<win16::LRESULT>(
      win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM)>;

 protected:
  void SetUp() override { start(HeadlessOptions{}); }
  void TearDown() override {
    handler() = nullptr;
    testing::resetPlatform();
  }

  void start(const HeadlessOptions& options) {
    testing::resetPlatform();
    seen().clear();
    handler() = nullptr;
    auto made = std::make_unique<HeadlessHost>(options);
    host_ = made.get();
    installHost(std::move(made));
    win16::WNDCLASS wc{};
    wc.style = win16::CS_OWNDC | win16::CS_HREDRAW | win16::CS_VREDRAW;
    wc.lpfnWndProc = &HeadlessFixture::windowProc;
    wc.hInstance = programInstance();
    wc.hbrBackground = win16::HBRUSH{win16::COLOR_WINDOW + 1};
    wc.lpszClassName = "headless";
    ASSERT_NE(win16::RegisterClass(&wc), 0);
  }

  win16::HWND makeWindow(win16::INT width = 400, win16::INT height = 300) {
    return win16::CreateWindow(
        "headless", "Headless",
        win16::WS_OVERLAPPEDWINDOW | win16::WS_VSCROLL | win16::WS_VISIBLE, 30, 40, width,
        height, win16::HWND{}, win16::HMENU{}, programInstance(), nullptr);
  }

  HeadlessHost& host() { return *host_; }

  std::vector<win16::UINT> messagesSeen() const {
    std::vector<win16::UINT> numbers;
    for (const win16::MSG& m : seen()) numbers.push_back(m.message);
    return numbers;
  }

  static std::vector<win16::MSG>& seen() {
    static std::vector<win16::MSG> messages;
    return messages;
  }
  static Handler& handler() {
    static Handler h;
    return h;
  }

  static win16::LRESULT windowProc(win16::HWND hwnd, win16::UINT message,
                                   win16::WPARAM wParam, win16::LPARAM lParam) {
    seen().push_back(win16::MSG{hwnd, message, wParam, lParam, 0, {}});
    if (handler()) {
      if (const auto result = handler()(hwnd, message, wParam, lParam)) return *result;
    }
    return win16::DefWindowProc(hwnd, message, wParam, lParam);
  }

 private:
  HeadlessHost* host_ = nullptr;
};

}  // namespace platform::headless
