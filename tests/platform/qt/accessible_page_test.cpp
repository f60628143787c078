// What a screen reader is told of a window: the page's text as the last
// paint drew it (lines, room between runs, every character's box and look),
// the caret and selection, the names, the events of a new page as a bridge
// reads them, and the menu commands by their names. What the events become
// on AT-SPI, and what Orca makes of them, tests/desktop checks.
#include "platform/qt/accessible_page.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core.h"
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
  INT weight = FW_NORMAL;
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
      for (const DrawnRun& run : runs_) {
        LOGFONT lf{};
        lf.lfHeight = 16;
        lf.lfWeight = run.weight;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        std::memcpy(lf.lfFaceName, "Arial", 6);
        const HGDIOBJ old = SelectObject(hdc, CreateFontIndirect(&lf));
        ExtTextOut(hdc, run.x, run.y, 0, nullptr, run.text.data(),
                   static_cast<UINT>(run.text.size()), nullptr);
        DeleteObject(SelectObject(hdc, old));
      }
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

// A reader places the caret and one selection within the page; offsets
// outside it change nothing, and a new page clears the selection and puts
// the caret on its top line.
TEST_F(AccessiblePage, TheCaretAndTheSelectionStayWithinThePage) {
  const HWND hwnd = pageWindow();
  repaint(hwnd, {{5, 0, "first line"}, {5, 16, "second line"}});
  QAccessibleTextInterface* text = page(hwnd)->textInterface();
  const int count = text->characterCount();
  ASSERT_EQ(count, 23);

  text->setCursorPosition(14);
  EXPECT_EQ(text->cursorPosition(), 14);
  for (const int outside : {-1, count + 1}) {
    text->setCursorPosition(outside);
    EXPECT_EQ(text->cursorPosition(), 14) << outside;
  }

  struct Case {
    int start, end;
    bool taken;
  };
  for (const Case& c :
       {Case{6, 10, true}, Case{10, 6, true}, Case{0, count, true}, Case{5, 5, false},
        Case{-1, 3, false}, Case{0, count + 1, false}}) {
    text->removeSelection(0);
    text->addSelection(c.start, c.end);
    ASSERT_EQ(text->selectionCount(), c.taken ? 1 : 0) << c.start << "," << c.end;
    if (!c.taken) continue;
    int start = -2, end = -2;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end),
              std::pair(std::min(c.start, c.end), std::max(c.start, c.end)));
  }
  // One selection at most: another replaces it, and another index is none.
  text->addSelection(1, 3);
  text->setSelection(0, 2, 4);
  EXPECT_EQ(text->selectionCount(), 1);
  int start = -2, end = -2;
  text->selection(1, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(-1, -1));
  text->removeSelection(0);
  EXPECT_EQ(text->selectionCount(), 0);

  text->addSelection(1, 3);
  text->setCursorPosition(20);
  repaint(hwnd, {{5, 0, "another page"}});
  EXPECT_EQ(text->selectionCount(), 0);
  EXPECT_EQ(text->cursorPosition(), 0);
}

// The document is named after the open document's file, "no document"
// before one is open; the scroll bar is named for what it shows.
TEST_F(AccessiblePage, TheDocumentAndTheScrollBarAreNamed) {
  const HWND hwnd = pageWindow();
  QAccessibleInterface* iface = page(hwnd);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("no document"));
  platform::setDocumentName(hwnd, "/some/where/long.yox");
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("long.yox"));
  platform::setDocumentName(hwnd, "short.yox");
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("short.yox"));

  QAccessibleInterface* bar =
      QAccessible::queryAccessibleInterface(widgetOf(hwnd).scrollBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Document position"));
}

// The attributes of a character are those of the run that drew it, over
// the run and its neighbours of the same look.
TEST_F(AccessiblePage, TextAttributesAreThoseOfTheRunThatDrewTheCharacter) {
  const HWND hwnd = pageWindow();
  const auto bold = static_cast<INT>(width("Bold"));
  repaint(hwnd, {{5, 0, "Bold", FW_BOLD}, {static_cast<INT>(5 + bold), 0, " plain"}});
  QAccessibleTextInterface* text = page(hwnd)->textInterface();
  int start = -1, end = -1;
  const QString first = text->attributes(2, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(0, 4));
  EXPECT_TRUE(first.contains(QStringLiteral("font-weight:700;"))) << first.toStdString();
  const QString second = text->attributes(6, &start, &end);
  // The line end belongs to the run before it.
  EXPECT_EQ(std::pair(start, end), std::pair(4, 11));
  EXPECT_TRUE(second.contains(QStringLiteral("font-weight:400;")))
      << second.toStdString();
  EXPECT_TRUE(text->attributes(11, &start, &end).isEmpty());
  EXPECT_EQ(std::pair(start, end), std::pair(11, 11));
}

// A paint of part of the page replaces the text there and keeps the rest;
// what changed is told apart from what only moved.
// Runs drawn straight into a page's text, as the host's drawText hands
// them over: 16-pixel Arial unless a run says otherwise.
class PageRuns {
 public:
  explicit PageRuns(QSize client = QSize(300, 100)) : client_(client) {
    page.setGathering(true);
  }
  void add(int x, int y, const char* text, HostFontObject font, COLORREF color = 0,
           BackgroundMode mode = BackgroundMode::Opaque) {
    TextDraw draw;
    draw.x = x;
    draw.y = y;
    draw.bytes =
        std::span(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
    draw.textColor = color;
    draw.backColor = 0xFFFFFF;
    draw.mode = mode;
    page.addRun(draw, font, client_);
  }
  void add(int x, int y, const char* text) { add(x, y, text, font()); }
  PageText::Change present(QRect painted, PageText::Move move = PageText::Move::OTHER) {
    return page.present(painted, client_, move);
  }
  PageText::Change present() { return present(QRect(QPoint(0, 0), client_)); }
  static HostFontObject font(INT height = 16, INT weight = FW_NORMAL,
                             const char* face = "Arial") {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::memcpy(lf.lfFaceName, face, std::strlen(face) + 1);
    return HostFontObject{std::make_shared<RealisedFace>(faceKeyOf(lf))};
  }

  PageText page;

 private:
  QSize client_;
};

// A paint of part of the page replaces the text there and keeps the rest;
// what changed is told apart from what only moved.
TEST(PageText, APartialPaintReplacesOnlyThePaintedRuns) {
  PageRuns runs;
  PageText& page = runs.page;
  runs.add(5, 0, "top");
  runs.add(5, 16, "middle");
  runs.add(5, 32, "bottom");
  EXPECT_EQ(runs.present(), PageText::Change::TEXT);
  EXPECT_EQ(page.text(), QStringLiteral("top\nmiddle\nbottom\n"));

  runs.add(5, 16, "new");
  EXPECT_EQ(runs.present(QRect(0, 16, 300, 16)), PageText::Change::TEXT);
  EXPECT_EQ(page.text(), QStringLiteral("top\nnew\nbottom\n"));

  runs.add(5, 16, "new");
  EXPECT_EQ(runs.present(QRect(0, 16, 300, 16)), PageText::Change::NONE);

  runs.add(9, 16, "new");
  EXPECT_EQ(runs.present(QRect(0, 16, 300, 16)), PageText::Change::PLACES);

  EXPECT_EQ(runs.present(), PageText::Change::TEXT);
  EXPECT_TRUE(page.text().isEmpty());
}

// Each run keeps the look it was drawn with: face, size, weight, slant,
// lines, colours, and the background only where the run filled it; runs of
// one look side by side are one range.
TEST(PageText, EachRunKeepsTheLookItWasDrawnWith) {
  PageRuns runs;
  const HostFontObject heading = PageRuns::font(40, FW_BOLD);
  HostFontObject marked = PageRuns::font();
  marked.underline = true;
  marked.strikeOut = true;
  runs.add(5, 0, "Title", heading, 0x800000);
  runs.add(5, 40, "plain");
  runs.add(100, 40, "same");
  runs.add(5, 56, "marked", marked);
  runs.add(5, 72, "clear", PageRuns::font(), 0, BackgroundMode::Transparent);
  runs.present();
  const PageText& page = runs.page;
  ASSERT_EQ(page.text(), QStringLiteral("Title\nplain\tsame\nmarked\nclear\n"));

  const PageText::LookRange title = page.lookAt(3);
  ASSERT_NE(title.look, nullptr);
  EXPECT_EQ(std::pair(title.start, title.end), std::pair(0, 6));
  EXPECT_EQ(QStringView(title.look->family), PageRuns::font(40, FW_BOLD).face->family());
  EXPECT_FALSE(title.look->family.empty());
  EXPECT_EQ(title.look->pixelSize, heading.face->pixelSize());
  EXPECT_EQ(title.look->weight, FW_BOLD);
  EXPECT_EQ(title.look->textColor, COLORREF{0x800000});
  EXPECT_EQ(title.look->backColor, COLORREF{0xFFFFFF});
  // The tab between two runs of one look is inside their range.
  const PageText::LookRange plain = page.lookAt(8);
  EXPECT_EQ(std::pair(plain.start, plain.end), std::pair(6, 17));
  EXPECT_EQ(plain.look->weight, FW_NORMAL);
  EXPECT_FALSE(plain.look->underline);
  const PageText::LookRange lined = page.lookAt(17);
  EXPECT_TRUE(lined.look->underline && lined.look->strikeOut);
  EXPECT_EQ(std::pair(lined.start, lined.end), std::pair(17, 24));
  EXPECT_EQ(page.lookAt(24).look->backColor, std::nullopt);
  EXPECT_EQ(page.lookAt(static_cast<int>(page.text().size())).look, nullptr);
  EXPECT_EQ(page.lookAt(-1).look, nullptr);
}

// A new page is told as a caret move to an offset other than the caret
// before it (Orca presents no move to where the caret was), while the
// caret itself goes to the top line.
TEST(PageText, ANewPageTellsAMoveTheReaderHasNotHeard) {
  PageRuns runs;
  struct Step {
    const char* text;  // nullptr: the reader puts the caret at `caret`
    int caret;
    int told;
  };
  // "page", "gape" and "peag" are 5 characters with their line end.
  for (const Step& step : {Step{"page", 0, 5}, Step{"pages", 0, 6}, Step{"gape", 0, 5},
                           Step{nullptr, 5, 0}, Step{"peag", 0, 4}, Step{"", 0, -1}}) {
    if (!step.text) {
      ASSERT_TRUE(runs.page.setCaret(step.caret));
      continue;
    }
    if (*step.text) runs.add(5, 0, step.text);
    runs.present();
    EXPECT_EQ(runs.page.caret(), step.caret) << step.text;
    EXPECT_EQ(runs.page.movedCaret(), step.told) << step.text;
  }
}

// The attributes in the names of Qt's bridges: IAccessible2's, which the
// AT-SPI bridge turns into AT-SPI's. Values never hold the bridges'
// separators, and a weight of 0 is drawn, and told, as normal.
TEST(TextAttributes, AreTheLookInTheNamesQtsBridgesTranslate) {
  RunLook full;
  full.family = u"Liberation Sans";
  full.pixelSize = 14;
  full.weight = 700;
  full.italic = true;
  full.underline = true;
  full.strikeOut = true;
  full.textColor = 0x0000FF;
  full.backColor = 0xFFFF00;
  EXPECT_EQ(textAttributes(full).toStdString(),
            "font-family:Liberation Sans;font-size:10.5pt;font-weight:700;"
            "font-style:italic;text-underline-type:single;text-line-through-type:single;"
            "color:rgb(255,0,0);background-color:rgb(0,255,255);");
  RunLook bare;
  bare.family = u"Odd:Face;Name";
  EXPECT_EQ(textAttributes(bare).toStdString(),
            "font-family:Odd Face Name;font-weight:400;font-style:normal;"
            "text-underline-type:none;text-line-through-type:none;color:rgb(0,0,0);");
}

// A new text puts the caret at the start of the top line, unless the page
// moved one line down and every old line but those at the top is still
// there: then at the first line that came into view at the bottom.
TEST(PageText, ANewPagePutsTheCaretWhereTheReaderShouldRead) {
  struct Case {
    const char* name;
    std::vector<const char*> before, after;
    PageText::Move move;
    int caret;  // the line whose start it is; -1 for none (offset 0)
  };
  using M = PageText::Move;
  const std::vector<Case> cases = {
      {"one line down", {"a", "b", "c"}, {"b", "c", "d"}, M::LINE_DOWN, 2},
      {"a wrapped line left",
       {"a1", "a2", "b", "c"},
       {"b", "c", "d1", "d2"},
       M::LINE_DOWN,
       2},
      {"nothing came into view", {"a", "b", "c"}, {"b", "c"}, M::LINE_DOWN, -1},
      {"lines wrapped anew", {"ab", "cd"}, {"abc", "d"}, M::LINE_DOWN, -1},
      {"a page down", {"a", "b", "c"}, {"b", "c", "d"}, M::OTHER, -1},
  };
  for (const Case& c : cases) {
    PageRuns runs;
    for (std::size_t i = 0; i < c.before.size(); ++i)
      runs.add(5, static_cast<int>(16 * i), c.before[i]);
    runs.present();
    for (std::size_t i = 0; i < c.after.size(); ++i)
      runs.add(5, static_cast<int>(16 * i), c.after[i]);
    runs.present(QRect(0, 0, 300, 100), c.move);
    int expected = 0;
    for (int line = 0; line < c.caret; ++line)
      expected +=
          static_cast<int>(std::strlen(c.after[static_cast<std::size_t>(line)])) + 1;
    EXPECT_EQ(runs.page.caret(), expected) << c.name;
    EXPECT_EQ(runs.page.previousCaret(), 0) << c.name;
  }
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
