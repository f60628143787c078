/*
 * Drives the main window's procedure and the table of message handlers registered per window and
 * message range, checking which entry answers, what its outcome does to the result and when
 * entries disappear. Probe handlers append to `calls`, so a test can compare both the returned
 * value and the handlers that ran. Messages go through SendMessage to the real main window, or
 * straight into mainWindowProc with made-up handles. The fixture starts the program before each
 * test and ends it afterwards; tests that read eventRecord clear it themselves first.
 */
#include "shell/message_routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/user.h"
#include "program_run.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "testing/platform_seams.h"

namespace yox::test {

using namespace win16;
namespace {

// The cases use PROBE - 1 to PROBE + 3. The window procedure must give these no meaning of its
// own, or the expected 0 for unmatched messages would not hold.
constexpr UINT PROBE = 0x0400;

// What the probe handlers saw, in order.
std::vector<std::string> calls;

HandlerResult handledWith7(HWND, UINT, WPARAM, LPARAM) {
  calls.push_back("handled");
  return {HandlerOutcome::Handled, 7};
}
HandlerResult notHandled(HWND, UINT, WPARAM, LPARAM) {
  calls.push_back("not handled");
  // The 99 is there to be dropped: the routing case expects 0, so a leaked handler result would
  // show.
  return {HandlerOutcome::NotHandled, 99};
}
HandlerResult secondHandler(HWND, UINT, WPARAM, LPARAM) {
  calls.push_back("second");
  // Differs from the 7 of handledWith7, so the result alone tells which of the two answered.
  return {HandlerOutcome::Handled, 2};
}

class MessageRoutingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    calls.clear();
    startProgram("");
  }
  void TearDown() override {
    // finishProgram ends by throwing ProgramExit, which exitStatusOf catches. This has to come
    // before the base TearDown, which ends the process the program runs in. It also runs after
    // tests that have already ended the program or closed its window.
    exitStatusOf([] { finishProgram(); });
    ProgramTest::TearDown();
  }
};

TEST_F(MessageRoutingTest, CloseRequestIsRecordedAndTheWindowStays) {
  // Start-up may have left an event behind; a cleared record makes sure that what is read below
  // came from this message.
  eventRecord = EventRecord{};
  EXPECT_EQ(SendMessage(mainWindow, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(eventRecord.kind, EVENT_CLOSE);
  EXPECT_TRUE(IsWindow(mainWindow));
}

TEST_F(MessageRoutingTest, CommandSentStraightToTheWindowIsRecorded) {
  eventRecord = EventRecord{};
  SendMessage(mainWindow, WM_COMMAND, CMD_OPEN, 0);
  EXPECT_EQ(eventRecord.message, WM_COMMAND);
  EXPECT_EQ(eventRecord.wParam, CMD_OPEN);
  // The message and wParam are kept, but a command sent this way is not classified as an event.
  EXPECT_EQ(eventRecord.kind, 0);
}

TEST_F(MessageRoutingTest, SessionEndIsAgreedWithoutEnding) {
  EXPECT_EQ(SendMessage(mainWindow, WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_TRUE(platform::core().queryEndSession());
  EXPECT_TRUE(IsWindow(mainWindow));
  EXPECT_TRUE(host().messageBoxTexts().empty());
}

TEST_F(MessageRoutingTest, ArrowIsSetOverTheClientArea) {
  // With no cursor set beforehand, an arrow found later can only come from the hit test.
  SetCursor(HCURSOR{});
  const auto* window = mainWindowRecord();
  ASSERT_NE(window, nullptr);
  // A point well inside the window, in screen coordinates.
  const LPARAM inside = static_cast<LPARAM>(MAKELONG(
      static_cast<WORD>(window->spec.x + 40), static_cast<WORD>(window->spec.y + 60)));
  EXPECT_EQ(SendMessage(mainWindow, WM_NCHITTEST, 0, inside), HTCLIENT);
  // SetCursor returns the previous cursor, so this call reads what the hit test left.
  EXPECT_EQ(SetCursor(HCURSOR{}), arrowCursor);
  // A null arrowCursor would make the comparison above pass even if no cursor had been set.
  EXPECT_TRUE(arrowCursor);
}

struct RoutingCase {
  const char* name;
  UINT first, last;
  MessageHandler handler;
  UINT message;
  LRESULT result;
  std::vector<std::string> calls;
};

TEST_F(MessageRoutingTest, FirstMatchingHandlerDecides) {
  const RoutingCase cases[] = {
      {"lowest of the range", PROBE, PROBE + 2, &handledWith7, PROBE, 7, {"handled"}},
      {"highest of the range",
       PROBE,
       PROBE + 2,
       &handledWith7,
       PROBE + 2,
       7,
       {"handled"}},
      {"below the range", PROBE, PROBE + 2, &handledWith7, PROBE - 1, 0, {}},
      {"above the range", PROBE, PROBE + 2, &handledWith7, PROBE + 3, 0, {}},
      {"entry without a handler", PROBE, PROBE, nullptr, PROBE, 2, {"second"}},
      // Not handled: the message takes its ordinary course, as if no entry
      // had matched, and no later entry is asked.
      {"not handled", PROBE, PROBE, &notHandled, PROBE, 0, {"not handled"}},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries of earlier cases stay in the table, so each case gets a handle of its own: the
    // third, for example, uses 0x7002.
    const HWND window{static_cast<WORD>(0x7000 + (&c - cases))};
    calls.clear();
    registerHandler(window, c.first, c.last, c.handler);
    // Registered second and for PROBE alone. For "lowest of the range" both entries match and 7
    // proves the earlier one wins; a null handler is passed over, which lets this one answer 2.
    registerHandler(window, PROBE, PROBE, &secondHandler);
    // A handle that names no window: what no handler takes gets 0.
    EXPECT_EQ(mainWindowProc(window, c.message, 0, 0), c.result);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(MessageRoutingTest, HandledCloseSkipsTheCloseRequest) {
  registerHandler(mainWindow, WM_CLOSE, WM_CLOSE, &handledWith7);
  eventRecord = EventRecord{};
  EXPECT_EQ(SendMessage(mainWindow, WM_CLOSE, 0, 0), 7);
  EXPECT_EQ(eventRecord.kind, 0);
}

// The outer handler sends a message whose handler reports the opposite.
HandlerResult outerHandled(HWND hwnd, UINT, WPARAM, LPARAM) {
  SendMessage(hwnd, PROBE + 1, 0, 0);
  return {HandlerOutcome::Handled, 11};
}
HandlerResult outerNotHandled(HWND hwnd, UINT, WPARAM, LPARAM) {
  SendMessage(hwnd, PROBE + 2, 0, 0);
  return {HandlerOutcome::NotHandled, 0};
}
HandlerResult innerNotHandled(HWND, UINT, WPARAM, LPARAM) {
  calls.push_back("inner not handled");
  return {HandlerOutcome::NotHandled, 0};
}
HandlerResult innerHandled(HWND, UINT, WPARAM, LPARAM) {
  calls.push_back("inner handled");
  return {HandlerOutcome::Handled, 5};
}

// An outcome kept in shared state would be overwritten by the inner message. PROBE sends PROBE +
// 1, which is not handled, yet must still return 11; WM_CLOSE sends PROBE + 2, which is handled
// with 5, yet the close must still be recorded and return 0.
TEST_F(MessageRoutingTest, NestedCallsKeepTheirOwnOutcome) {
  registerHandler(mainWindow, PROBE, PROBE, &outerHandled);
  registerHandler(mainWindow, PROBE + 1, PROBE + 1, &innerNotHandled);
  registerHandler(mainWindow, WM_CLOSE, WM_CLOSE, &outerNotHandled);
  registerHandler(mainWindow, PROBE + 2, PROBE + 2, &innerHandled);

  EXPECT_EQ(SendMessage(mainWindow, PROBE, 0, 0), 11);
  eventRecord = EventRecord{};
  EXPECT_EQ(SendMessage(mainWindow, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(eventRecord.kind, EVENT_CLOSE);
  EXPECT_EQ(calls, (std::vector<std::string>{"inner not handled", "inner handled"}));
}

TEST_F(MessageRoutingTest, DestroyRemovesOnlyThatWindowsEntries) {
  const HWND gone{0x7100};
  const HWND kept{0x7101};
  registerHandler(gone, PROBE, PROBE, &handledWith7);
  registerHandler(kept, PROBE, PROBE, &secondHandler);
  // The entries to be removed lie on both sides of the kept one, so removal has to close gaps
  // without losing or skipping a neighbour.
  registerHandler(gone, PROBE, PROBE + 1, &handledWith7);

  mainWindowProc(gone, WM_DESTROY, 0, 0);
  EXPECT_EQ(mainWindowProc(gone, PROBE, 0, 0), 0);
  EXPECT_EQ(mainWindowProc(gone, PROBE + 1, 0, 0), 0);
  EXPECT_EQ(mainWindowProc(kept, PROBE, 0, 0), 2);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

TEST_F(MessageRoutingTest, RemovedEntriesMakeRoomAgain) {
  const HWND filler{0x7200};
  // Two entries of the main window are in; 197 more fill the table.
  for (int i = 0; i < 197; ++i) registerHandler(filler, PROBE, PROBE, &secondHandler);
  mainWindowProc(filler, WM_DESTROY, 0, 0);
  // This second filling succeeds only if WM_DESTROY gave back all 197 places.
  for (int i = 0; i < 197; ++i) registerHandler(filler, PROBE, PROBE, &secondHandler);
  EXPECT_EQ(mainWindowProc(filler, PROBE, 0, 0), 2);
  // 2 + 197 entries are in, so this would be number 200. It ends the program with error 3, even
  // though its handler is null.
  EXPECT_EQ(exitStatusOf([&] { registerHandler(filler, PROBE, PROBE, nullptr); }), 3);
  EXPECT_EQ(host().messageBoxTexts(),
            std::vector<std::string>{"yoxview Runtime Error  003"});
}

TEST_F(MessageRoutingTest, NoHandlerRunsForTheDestroyedMainWindow) {
  // Copied first, so that the old handle is used below whatever closing leaves in mainWindow.
  const HWND window = mainWindow;
  registerHandler(window, PROBE, PROBE, &handledWith7);
  closeMainWindow();
  EXPECT_EQ(mainWindowProc(window, PROBE, 0, 0), 0);
  EXPECT_EQ(mainWindowProc(window, WM_PAINT, 0, 0), 0);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace yox::test
