// Keys: Qt's key codes become the platform's virtual keys, and a key pressed
// in a window arrives in the queue as the message the platform posted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/qt/key_mapping.h"
#include "qt_fixture.h"
#include "testing/platform_seams.h"

namespace platform::qt::test {
namespace {

using namespace win16;

struct KeyCase {
  int qtKey;
  std::optional<WPARAM> virtualKey;
};

TEST(KeyMapping, QtKeysBecomeVirtualKeys) {
  const KeyCase cases[] = {
      {Qt::Key_PageUp, VK_PRIOR},
      {Qt::Key_PageDown, VK_NEXT},
      {Qt::Key_End, VK_END},
      {Qt::Key_Home, VK_HOME},
      {Qt::Key_Left, VK_LEFT},
      {Qt::Key_Up, VK_UP},
      {Qt::Key_Right, VK_RIGHT},
      {Qt::Key_Down, VK_DOWN},
      {Qt::Key_F1, VK_F1},
      {Qt::Key_F4, VK_F4},
      {Qt::Key_F10, VK_F10},
      {Qt::Key_Return, VK_RETURN},
      {Qt::Key_Enter, VK_RETURN},
      {Qt::Key_Tab, VK_TAB},
      {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_Space, VK_SPACE},
      {Qt::Key_Escape, VK_ESCAPE},
      {Qt::Key_Backspace, VK_BACK},
      {Qt::Key_Alt, VK_MENU},
      {Qt::Key_Shift, VK_SHIFT},
      {Qt::Key_Control, VK_CONTROL},
      {Qt::Key_Insert, VK_INSERT},
      {Qt::Key_Delete, VK_DELETE},
      {Qt::Key_A, WPARAM{'A'}},
      {Qt::Key_O, WPARAM{'O'}},
      {Qt::Key_Z, WPARAM{'Z'}},
      {Qt::Key_0, WPARAM{'0'}},
      {Qt::Key_9, WPARAM{'9'}},
      // Keys the platform had no code for.
      {Qt::Key_F17, std::nullopt},
      {Qt::Key_VolumeUp, std::nullopt},
      {Qt::Key_Adiaeresis, std::nullopt},
      {Qt::Key_unknown, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(virtualKeyOf(c.qtKey), c.virtualKey) << "Qt key 0x" << std::hex << c.qtKey;
  }
}

class KeyInput : public QtHostTest {
 protected:
  void press(HWND hwnd, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             bool autoRepeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(&widgetOf(hwnd).clientArea(), &event);
  }
  // The key messages that the queue held, in order.
  std::vector<MSG> keyMessages() {
    std::vector<MSG> keys;
    for (const MSG& m : drain()) {
      if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) keys.push_back(m);
    }
    return keys;
  }
};

TEST_F(KeyInput, EachPressAndRepetitionIsOneKeyDown) {
  const HWND hwnd = makeWindow();
  // The keys go to the client area whenever the window is active.
  QApplication::setActiveWindow(&widgetOf(hwnd));
  ASSERT_TRUE(widgetOf(hwnd).isActiveWindow());
  drain();
  press(hwnd, Qt::Key_PageDown);
  press(hwnd, Qt::Key_PageDown, Qt::NoModifier, true);
  press(hwnd, Qt::Key_PageDown, Qt::NoModifier, true);
  press(hwnd, Qt::Key_Home);
  // Tab is a key like any other, not a move of the focus.
  press(hwnd, Qt::Key_Tab);
  press(hwnd, Qt::Key_F17);  // no code: nothing
  const std::vector<MSG> keys = keyMessages();
  const WPARAM expected[] = {VK_NEXT, VK_NEXT, VK_NEXT, VK_HOME, VK_TAB};
  ASSERT_EQ(keys.size(), std::size(expected));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].message, WM_KEYDOWN) << i;
    EXPECT_EQ(keys[i].wParam, expected[i]) << i;
    EXPECT_EQ(keys[i].hwnd, hwnd) << i;
    EXPECT_EQ(keys[i].lParam & KF_ALTDOWN_LPARAM, 0) << i;
  }
  EXPECT_TRUE(widgetOf(hwnd).clientArea().hasFocus());
}

TEST_F(KeyInput, AltF4IsASystemKeyThatClosesTheWindow) {
  const HWND hwnd = makeWindow();
  drain();
  seen.clear();
  press(hwnd, Qt::Key_F4, Qt::AltModifier);
  const std::vector<MSG> keys = keyMessages();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].message, WM_SYSKEYDOWN);
  EXPECT_EQ(keys[0].wParam, VK_F4);
  EXPECT_NE(keys[0].lParam & KF_ALTDOWN_LPARAM, 0);
  // The default processing turns it into the close request, even with no
  // window manager to do so.
  const std::vector<UINT> numbers = seenNumbers();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), WM_CLOSE), numbers.end());
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
}  // namespace platform::qt::test
