/*
 * Sends scroll messages to the program's main window and checks the new position and whether a
 * repaint is pending, then checks what loading does to the device context and the page. The
 * fixture starts the program without a document and finishes it after the test. settle carries out
 * pending paints beforehand, so that work found after a message was caused by that message.
 */
#include "document/document_view.h"

#include <gtest/gtest.h>

#include <string>

#include "document/document_loader.h"
#include "platform/core.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "program_run.h"
#include "shell/main_program.h"
#include "shell/main_window.h"

namespace yox::test {

using namespace win16;
namespace {

class DocumentViewTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    startProgram("");
  }
  void TearDown() override {
    // The reverse of SetUp: the program ends while the base fixture is still set up.
    exitStatusOf([] { finishProgram(); });
    ProgramTest::TearDown();
  }
  // Paints what is invalid, so that only the next request can invalidate.
  void settle() {
    UpdateWindow(mainWindow);
    // A failed ASSERT leaves this function but not the test that called it.
    ASSERT_FALSE(platform::core().hasPendingWork());
  }
};

// `thumb` is the position carried by the message, which matters for the two thumb codes. `repaint`
// is true exactly where `expected` differs from `position`.
struct ScrollCase {
  INT minPos, maxPos, position;
  WPARAM code;
  INT thumb;
  INT expected;
  bool repaint;
};

// A page is 10 positions, cut off at the ends of the range: from 1 a page down gives 11, from 5 it
// gives 12 instead of 15. At the 16-bit limit 32760 + 10 = 32770 must end at 32767, not wrap to
// -32766. The codes 9 and 0xFFFF stand for no scroll action and move nothing.
TEST_F(DocumentViewTest, EachScrollCodeMovesThePosition) {
  const ScrollCase cases[] = {
      {0, 12, 5, SB_LINEUP, 0, 4, true},
      {0, 12, 5, SB_LINEDOWN, 0, 6, true},
      {0, 12, 0, SB_LINEUP, 0, 0, false},
      {0, 12, 12, SB_LINEDOWN, 0, 12, false},
      {0, 12, 4, SB_PAGEUP, 0, 0, true},
      {0, 12, 0, SB_PAGEUP, 0, 0, false},
      {0, 12, 5, SB_PAGEDOWN, 0, 12, true},
      {0, 12, 2, SB_PAGEDOWN, 0, 12, true},
      {0, 12, 1, SB_PAGEDOWN, 0, 11, true},
      {0, 12, 5, SB_THUMBTRACK, 9, 9, true},
      {0, 12, 9, SB_THUMBPOSITION, 9, 9, false},
      {0, 12, 9, SB_THUMBPOSITION, 3, 3, true},
      {0, 12, 7, SB_TOP, 0, 0, true},
      {0, 12, 0, SB_TOP, 0, 0, false},
      {0, 12, 7, SB_BOTTOM, 0, 12, true},
      {0, 12, 12, SB_BOTTOM, 0, 12, false},
      {0, 12, 7, SB_ENDSCROLL, 0, 7, false},
      {0, 12, 7, 9, 0, 7, false},
      {0, 12, 7, 0xFFFF, 0, 7, false},
      // A document without line ends: nothing moves.
      {0, 0, 0, SB_LINEDOWN, 0, 0, false},
      {0, 0, 0, SB_PAGEDOWN, 0, 0, false},
      {0, 0, 0, SB_BOTTOM, 0, 0, false},
      // No step wraps around at the ends of the 16-bit range.
      {0, 32767, 32767, SB_PAGEDOWN, 0, 32767, false},
      {0, 32767, 32760, SB_PAGEDOWN, 0, 32767, true},
      {-32768, 0, -32768, SB_PAGEUP, 0, -32768, false},
      {-32768, 0, -32765, SB_PAGEUP, 0, -32768, true},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "range " << c.minPos << ".." << c.maxPos
                                      << " at " << c.position << ", code " << c.code);
    SetScrollRange(mainWindow, SB_VERT, c.minPos, c.maxPos, FALSE);
    SetScrollPos(mainWindow, SB_VERT, c.position, TRUE);
    settle();
    // 16-bit Windows passes the thumb position in the low word. The cast to WORD keeps a negative
    // position from spilling into the high word.
    const LPARAM thumb = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(c.thumb), 0));
    // The answer is -1 even when nothing moves or the code is unknown.
    EXPECT_EQ(SendMessage(mainWindow, WM_VSCROLL, c.code, thumb), -1);
    EXPECT_EQ(GetScrollPos(mainWindow, SB_VERT), c.expected);
    EXPECT_EQ(platform::core().hasPendingWork(), c.repaint);
  }
}

TEST_F(DocumentViewTest, BeforeAnyDocumentTheBarSpansAThousand) {
  // A page down from 995 would reach 1005, so ending at 1000 shows where the range stops.
  SetScrollPos(mainWindow, SB_VERT, 995, TRUE);
  EXPECT_EQ(SendMessage(mainWindow, WM_VSCROLL, SB_PAGEDOWN, 0), -1);
  EXPECT_EQ(GetScrollPos(mainWindow, SB_VERT), 1000);
  // Moves away from the end first, so that SB_BOTTOM has a distance to cover.
  EXPECT_EQ(SendMessage(mainWindow, WM_VSCROLL, SB_TOP, 0), -1);
  EXPECT_EQ(SendMessage(mainWindow, WM_VSCROLL, SB_BOTTOM, 0), -1);
  EXPECT_EQ(GetScrollPos(mainWindow, SB_VERT), 1000);
}

TEST_F(DocumentViewTest, LoadSetsUpTheContextForText) {
  const HWND window = mainWindow;
  const HDC hdc = GetDC(window);
  // OPAQUE is the default of a device context, so another mode is set first; finding OPAQUE later
  // then shows that initDocumentView set it.
  SetBkMode(hdc, TRANSPARENT);
  ReleaseDC(window, hdc);
  // An empty block is enough: the settings do not depend on the text.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  initDocumentView(window, block, 0);
  const HDC again = GetDC(window);
  EXPECT_EQ(GetBkMode(again), OPAQUE);
  ReleaseDC(window, again);
  GlobalFree(block);
}

// A new document replaces the page whole: the paint after the load erases
// the client area before drawing, so nothing of the old page stays where
// the new one draws nothing.
TEST_F(DocumentViewTest, OpeningADocumentErasesThePageShownBefore) {
  documentName = writeFile("first.yox", "A long first line of text\r\nsecond\r\nthird");
  loadDocument();
  settle();
  const int fillsBefore = mainWindowRecord()->fills;

  documentName = writeFile("second.yox", "x");
  loadDocument();
  settle();
  const auto* record = mainWindowRecord();
  // Without a new fill, lastFill would still describe an earlier paint, and the checks below could
  // pass on that.
  ASSERT_GT(record->fills, fillsBefore) << "the paint after the load erased nothing";
  RECT client{};
  GetClientRect(mainWindow, &client);
  EXPECT_EQ(record->lastFill.left, client.left);
  EXPECT_EQ(record->lastFill.top, client.top);
  EXPECT_EQ(record->lastFill.right, client.right);
  EXPECT_EQ(record->lastFill.bottom, client.bottom);
  EXPECT_EQ(record->lastFillColor, GetSysColor(COLOR_WINDOW));
}

}  // namespace
}  // namespace yox::test
