// What a screen reader is told of a window: the page's text as the last
// paint drew it (lines, room between runs, every character's box) and the
// menu commands by their names. The events that a changed page sends need
// a real accessibility bridge: tests/desktop reads them through AT-SPI.
#include "platform/qt/accessible_page.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/qt/page_text.h"
#include "platform/qt/realised_face.h"
#include "qt_fixture.h"

namespace platform::qt::test {
namespace {

using namespace win16;

struct DrawnRun {
  INT x, y;
  std::string text;
};

class AccessiblePage : public QtHostTest {
 protected:
  // A screen reader listens, as Qt's bridge says when one starts.
  void SetUp() override {
    QtHostTest::SetUp();
    installPageAccessibility();
    QAccessible::setActive(true);
  }
  void TearDown() override {
    QAccessible::setActive(false);
    QtHostTest::TearDown();
  }

  // A window whose paints draw `runs` in 16-pixel Arial.
  HWND pageWindow() {
    handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_PAINT) return std::nullopt;
      PAINTSTRUCT ps;
      const HDC hdc = BeginPaint(hwnd, &ps);
      LOGFONT lf{};
      lf.lfHeight = 16;
      lf.lfWeight = FW_NORMAL;
      lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      std::memcpy(lf.lfFaceName, "Arial", 6);
      const HGDIOBJ old = SelectObject(hdc, CreateFontIndirect(&lf));
      for (const DrawnRun& run : runs_) {
        ExtTextOut(hdc, run.x, run.y, 0, nullptr, run.text.data(),
                   static_cast<UINT>(run.text.size()), nullptr);
      }
      DeleteObject(SelectObject(hdc, old));
      EndPaint(hwnd, &ps);
      return 0;
    };
    const HWND hwnd = makeWindow();
    drain();
    return hwnd;
  }
  void repaint(HWND hwnd, std::vector<DrawnRun> runs) {
    runs_ = std::move(runs);
    InvalidateRect(hwnd, nullptr, TRUE);
    drain();
  }
  int width(const std::string& text) {
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::memcpy(lf.lfFaceName, "Arial", 6);
    RealisedFace face(faceKeyOf(lf));
    return face.width({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
  QAccessibleInterface* page(HWND hwnd) {
    return QAccessible::queryAccessibleInterface(&widgetOf(hwnd).clientArea());
  }

 private:
  std::vector<DrawnRun> runs_;
};

TEST_F(AccessiblePage, TellsTheTextOfThePaintWithLinesRoomAndCharacterBoxes) {
  const HWND hwnd = pageWindow();
  const auto hello = static_cast<INT>(width("Hello"));
  // Two runs that touch, one after room on the same line, one a line lower,
  // one below the client area and a byte with no character.
  repaint(hwnd, {{5, 0, "Hello"},
                 {static_cast<INT>(5 + hello), 0, " world"},
                 {200, 0, "tab"},
                 {5, 16, std::string("a\x01") + "\xE9"},
                 {5, 400, "hidden"}});
  QAccessibleInterface* iface = page(hwnd);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Document);
  EXPECT_TRUE(iface->state().readOnly);
  QAccessibleTextInterface* text = iface->textInterface();
  ASSERT_NE(text, nullptr);
  const QString expected = QStringLiteral("Hello world\ttab\na\uFFFD\u00E9\n");
  EXPECT_EQ(text->text(0, -1), expected);
  EXPECT_EQ(text->characterCount(), expected.size());
  EXPECT_EQ(text->text(6, 11), QStringLiteral("world"));

  // Boxes on the screen: the characters of a run tile its cell, the room
  // between runs is the tab's, a line's end sits after its last run.
  const QPoint origin = widgetOf(hwnd).clientArea().mapToGlobal(QPoint(0, 0));
  int x = 5;
  for (int i = 0; i < 5; ++i) {
    const QRect box = text->characterRect(i);
    EXPECT_EQ(box.topLeft(), origin + QPoint(x, 0)) << i;
    EXPECT_EQ(box.height(), 16);
    x += box.width();
  }
  EXPECT_EQ(x, 5 + hello);
  const QRect tab = text->characterRect(11);
  EXPECT_EQ(tab.left(), origin.x() + 5 + width("Hello world"));
  EXPECT_EQ(tab.right() + 1, origin.x() + 200);
  EXPECT_EQ(text->characterRect(12).topLeft(), origin + QPoint(200, 0));
  EXPECT_EQ(text->characterRect(16).topLeft(), origin + QPoint(5, 16));
  EXPECT_EQ(text->offsetAtPoint(origin + QPoint(201, 8)), 12);
  EXPECT_EQ(text->offsetAtPoint(origin + QPoint(300, 100)), -1);
  EXPECT_TRUE(text->characterRect(static_cast<int>(expected.size())).isEmpty());
}

// A reader that starts listening while a page is shown gets that page: the
// window is painted again for it. Without one the paints gather nothing.
TEST_F(AccessiblePage, AReaderThatStartsLaterGetsThePageShown) {
  QAccessible::setActive(false);
  const HWND hwnd = pageWindow();
  repaint(hwnd, {{5, 0, "shown"}});
  EXPECT_EQ(page(hwnd)->textInterface()->characterCount(), 0);

  QAccessible::setActive(true);
  drain();
  EXPECT_EQ(page(hwnd)->textInterface()->text(0, -1), QStringLiteral("shown\n"));
}

// A paint of part of the page replaces the text there and keeps the rest;
// what changed is told apart from what only moved.
TEST(PageText, APartialPaintReplacesOnlyThePaintedRuns) {
  LOGFONT lf{};
  lf.lfHeight = 16;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::memcpy(lf.lfFaceName, "Arial", 6);
  RealisedFace face(faceKeyOf(lf));
  const QSize client(300, 100);
  auto bytes = [](const char* text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
  };
  PageText page;
  page.setGathering(true);
  page.addRun(5, 0, bytes("top"), face, client);
  page.addRun(5, 16, bytes("middle"), face, client);
  page.addRun(5, 32, bytes("bottom"), face, client);
  EXPECT_EQ(page.present(QRect(0, 0, 300, 100), client), PageText::Change::TEXT);
  EXPECT_EQ(page.text(), QStringLiteral("top\nmiddle\nbottom\n"));

  page.addRun(5, 16, bytes("new"), face, client);
  EXPECT_EQ(page.present(QRect(0, 16, 300, 16), client), PageText::Change::TEXT);
  EXPECT_EQ(page.text(), QStringLiteral("top\nnew\nbottom\n"));

  page.addRun(5, 16, bytes("new"), face, client);
  EXPECT_EQ(page.present(QRect(0, 16, 300, 16), client), PageText::Change::NONE);

  page.addRun(9, 16, bytes("new"), face, client);
  EXPECT_EQ(page.present(QRect(0, 16, 300, 16), client), PageText::Change::PLACES);

  EXPECT_EQ(page.present(QRect(0, 0, 300, 100), client), PageText::Change::TEXT);
  EXPECT_TRUE(page.text().isEmpty());
}

TEST_F(AccessiblePage, MenuCommandsAreNamedWithoutMnemonicAndKeyHint) {
  const HWND hwnd = makeWindow();
  attachFileMenu(hwnd);
  auto* menuBar = widgetOf(hwnd).findChild<QMenuBar*>(QStringLiteral("yoxMenuBar"));
  ASSERT_NE(menuBar, nullptr);
  QMenu* menu = menuBar->actions().front()->menu();
  QAccessibleInterface* menuIface = QAccessible::queryAccessibleInterface(menu);
  ASSERT_NE(menuIface, nullptr);
  ASSERT_EQ(menuIface->childCount(), 2);
  EXPECT_EQ(menuIface->child(0)->text(QAccessible::Name), QStringLiteral("Open"));
  QAccessibleInterface* exit = menuIface->child(1);
  EXPECT_EQ(exit->text(QAccessible::Name), QStringLiteral("Exit"));
  EXPECT_EQ(exit->text(QAccessible::Accelerator), QStringLiteral("Alt+F4"));
  EXPECT_EQ(exit->role(), QAccessible::MenuItem);
  EXPECT_EQ(exit->parent()->object(), menu);
  // The menu itself shows the hint as before, and no key is bound.
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("E&xit\tAlt+F4"));
  EXPECT_TRUE(menu->actions()[1]->shortcut().isEmpty());

  drain();
  seen.clear();
  ASSERT_NE(exit->actionInterface(), nullptr);
  exit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  const std::vector<MSG> taken = drain();
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front().message, WM_COMMAND);
  EXPECT_EQ(taken.front().wParam, 109);
}

}  // namespace
}  // namespace platform::qt::test
