// A fixture that installs the desktop host (drawing off screen) and makes
// windows of the platform on it, with a window procedure that records what
// reaches it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <optional>
#include <vector>

#include "platform/qt/host_window.h"
#include "platform/qt/qt_host.h"
#include "platform/user.h"

namespace platform::qt::test {

// The desktop id that the fixture's host is given.
inline constexpr const char* TEST_DESKTOP_ID = "org.example.QtHostTest";

struct SeenMessage {
  win16::HWND hwnd;
  win16::UINT message;
  win16::WPARAM wParam;
  win16::LPARAM lParam;
};

class QtHostTest : public ::testing::Test {
 public:
  using Handler = std::function<std::optional<win16::LRESULT>(
      win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM)>;

  // What reached the window procedure, and how it answers.
  static std::vector<SeenMessage> seen;
  static Handler handler;

 protected:
  void SetUp() override;
  void TearDown() override;
  virtual QtHostOptions options() const;

  // A visible window with a vertical scroll bar, of a class of its own
  // (own device context, whole redraw on resizing, window-colour
  // background), 320 x 240 at (16, 24) unless said otherwise.
  win16::HWND makeWindow(win16::DWORD style = win16::WS_OVERLAPPEDWINDOW |
                                              win16::WS_VSCROLL | win16::WS_VISIBLE,
                         win16::INT x = 16, win16::INT y = 24, win16::INT width = 320,
                         win16::INT height = 240);
  HostWindowWidget& widgetOf(win16::HWND hwnd);
  // Gives the window the viewer's menu: File with Open (101) and Exit (109,
  // with its key hint).
  void attachFileMenu(win16::HWND hwnd);
  // Takes and dispatches what the core holds (posted messages, paints),
  // without ever waiting for input; the messages taken, in order.
  std::vector<win16::MSG> drain();
  // The numbers of the messages that reached the window procedure.
  std::vector<win16::UINT> seenNumbers() const;
  // Lets Qt deliver what it has queued (layouts, paints of widgets).
  static void processQtEvents();

 private:
  static win16::LRESULT windowProc(win16::HWND hwnd, win16::UINT message,
                                   win16::WPARAM wParam, win16::LPARAM lParam);
  int classes_ = 0;
};

}  // namespace platform::qt::test
