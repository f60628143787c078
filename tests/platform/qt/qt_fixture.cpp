#include "qt_fixture.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>
#include <string>

#include "platform/core.h"
#include "testing/platform_seams.h"

namespace platform::qt::test {

using namespace win16;

std::vector<SeenMessage> QtHostTest::seen;
QtHostTest::Handler QtHostTest::handler;

namespace {

// A 32 x 32 icon in two colours, handed to the host as a program hands it
// its own.
std::string testIconImage() {
  std::string xpm =
      "/* XPM */\nstatic const char* icon[] = {\n\"32 32 2 1\",\n"
      "\"  c None\",\n\". c #000000\",\n";
  for (int row = 0; row < 32; ++row) {
    xpm += '"' + std::string(32, row % 2 == 0 ? '.' : ' ') + '"';
    xpm += row < 31 ? ",\n" : "};\n";
  }
  return xpm;
}

}  // namespace

QtHostOptions QtHostTest::options() const {
  QtHostOptions o;
  o.offscreen = true;
  o.messageBoxes = MessageBoxOutput::Dialog;
  o.desktopId = TEST_DESKTOP_ID;
  o.iconImage = testIconImage();
  return o;
}

void QtHostTest::SetUp() {
  platform::testing::resetPlatform();
  seen.clear();
  handler = nullptr;
  static int argc = 1;
  static char name[] = "yox_qt_host_tests";
  static char* argv[] = {name, nullptr};
  installHost(makeQtHost(argc, argv, options()));
}

void QtHostTest::TearDown() {
  handler = nullptr;
  platform::testing::resetPlatform();
  processQtEvents();
}

LRESULT QtHostTest::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back(SeenMessage{hwnd, message, wParam, lParam});
  if (handler) {
    if (const std::optional<LRESULT> result = handler(hwnd, message, wParam, lParam)) {
      return *result;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void QtHostTest::attachFileMenu(HWND hwnd) {
  const HMENU bar = CreateMenu();
  const HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 101, "&Open");
  AppendMenu(file, MF_STRING, 109, "E&xit\tAlt+F4");
  AppendMenu(bar, MF_POPUP, file.value, "&File");
  SetMenu(hwnd, bar);
}

HWND QtHostTest::makeWindow(DWORD style, INT x, INT y, INT width, INT height) {
  const std::string className = "qthost" + std::to_string(++classes_);
  WNDCLASS wc{};
  wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &QtHostTest::windowProc;
  wc.hInstance = programInstance();
  wc.hIcon = LoadIcon(programInstance(), 1);
  wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
  wc.hbrBackground = HBRUSH{static_cast<WORD>(COLOR_WINDOW + 1)};
  wc.lpszClassName = className.c_str();
  EXPECT_NE(RegisterClass(&wc), 0);
  const HWND hwnd = CreateWindow(className.c_str(), "Test window", style, x, y, width,
                                 height, HWND{}, HMENU{}, programInstance(), nullptr);
  EXPECT_TRUE(hwnd);
  return hwnd;
}

HostWindowWidget& QtHostTest::widgetOf(HWND hwnd) {
  const HostWindow id = core().hostWindowOf(hwnd);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const QVariant value = widget->property(HOST_WINDOW_PROPERTY);
    if (value.isValid() && value.toUInt() == id.id) {
      if (auto* host = dynamic_cast<HostWindowWidget*>(widget)) return *host;
    }
  }
  ADD_FAILURE() << "no widget for window " << hwnd.value;
  std::abort();
}

std::vector<MSG> QtHostTest::drain() {
  std::vector<MSG> taken;
  processQtEvents();
  while (core().hasPendingWork()) {
    MSG msg{};
    GetMessage(&msg, HWND{}, 0, 0);
    taken.push_back(msg);
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return taken;
}

std::vector<UINT> QtHostTest::seenNumbers() const {
  std::vector<UINT> numbers;
  for (const SeenMessage& m : seen) numbers.push_back(m.message);
  return numbers;
}

void QtHostTest::processQtEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace platform::qt::test
