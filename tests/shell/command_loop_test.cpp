/*
 * Runs the viewer's command loop inside the test process, on a host that plays a script of keys,
 * scrolls, menu choices and close requests, and checks where the loop stops and what it leaves. A
 * test queues its steps first; commandLoop then takes them until the script runs out or a step
 * ends the loop. finishProgram, run under exitStatusOf, ends the program afterwards, while
 * runProgram covers start, loop and end in one call. The window, the document buffer and the
 * document name are shared globals, so a test with several cases takes a fresh host for each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/document_loader.h"
#include "platform/core.h"
#include "platform/user.h"
#include "program_run.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "testing/platform_seams.h"

namespace yox::test {

using namespace win16;
namespace {

using platform::headless::HeadlessHost;

class CommandLoopTest : public ProgramTest {
 protected:
  // A document of 30 lines, scrolled to line 15 before the keys come.
  void startAtLine15() {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line\r\n";
    startProgram(writeFile("thirty.yox", text));
    // The scroll is only queued here; it takes effect in commandLoop, ahead of the keys queued
    // after it.
    host().scroll(SB_THUMBPOSITION, 15);
  }
  INT position() const { return GetScrollPos(mainWindow, SB_VERT); }
};

struct KeyCase {
  const char* name;
  std::vector<std::pair<WPARAM, bool>> keys;  // virtual key, Alt down
  INT position;
};

TEST_F(CommandLoopTest, NavigationKeysPostScrollRequests) {
  const KeyCase cases[] = {
      {"Page Up", {{VK_PRIOR, false}}, 5},
      {"Page Down", {{VK_NEXT, false}}, 25},
      {"End", {{VK_END, false}}, 30},
      {"Home", {{VK_HOME, false}}, 0},
      {"Left", {{VK_LEFT, false}}, 14},
      {"Up", {{VK_UP, false}}, 14},
      {"Right", {{VK_RIGHT, false}}, 16},
      {"Down", {{VK_DOWN, false}}, 16},
      // Each repetition of a held key is one step.
      {"Down held", {{VK_DOWN, false}, {VK_DOWN, false}, {VK_DOWN, false}}, 18},
      {"Page Down twice", {{VK_NEXT, false}, {VK_NEXT, false}}, 30},
      {"Enter", {{VK_RETURN, false}}, 15},
      {"Space", {{VK_SPACE, false}}, 15},
      {"Tab", {{VK_TAB, false}}, 15},
      {"letter", {{'J', false}}, 15},
      {"F4", {{VK_F4, false}}, 15},
      {"Alt+Page Down", {{VK_NEXT, true}}, 15},
      {"Alt+Home", {{VK_HOME, true}}, 15},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    useHost({});
    startAtLine15();
    for (const auto& [key, alt] : c.keys) host().pressKey(key, alt);
    commandLoop();
    // Shows that the loop took the whole script and was not ended early by a key, such as F4
    // without Alt.
    EXPECT_TRUE(host().inputExhausted());
    EXPECT_EQ(position(), c.position);
    EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
  }
}

struct ExitCase {
  const char* name;
  std::function<void(HeadlessHost&)> request;
};

TEST_F(CommandLoopTest, EveryWayOutEndsAlikeWithStatusZero) {
  const ExitCase cases[] = {
      {"File > Exit", [](HeadlessHost& h) { h.chooseMenuItem(CMD_EXIT); }},
      {"close request", [](HeadlessHost& h) { h.requestClose(); }},
      {"Alt+F4", [](HeadlessHost& h) { h.pressKey(VK_F4, true); }},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    useHost({});
    const std::string path = writeFile("doc.yox", "a\rb\r");
    // A command other than the two, and keys, leave the loop running.
    host().chooseMenuItem(102);
    host().pressKey(VK_DOWN);
    c.request(host());
    // A step behind the way out shows whether the loop ended there.
    host().pressKey(VK_UP);
    EXPECT_EQ(runProgram(path), 0);
    // Of the four queued steps the loop took three, so just the VK_UP behind the way out is left.
    EXPECT_EQ(host().pendingSteps(), 1u);
    EXPECT_FALSE(host().inputExhausted());
    EXPECT_FALSE(documentBuffer.handle);
    EXPECT_EQ(platform::testing::liveWindows(), 0);
    EXPECT_EQ(platform::testing::registeredClasses(), 0);
    EXPECT_EQ(platform::testing::openFiles(), 0);
    // Only the read buffer, kept for later loads, is left to the process end.
    EXPECT_EQ(platform::testing::liveGlobalBlocks(), 1);
  }
}

TEST_F(CommandLoopTest, CloseRequestLeavesTheWindowUntilTheLoopHasEnded) {
  startProgram("");
  host().requestClose();
  commandLoop();
  // Ending the loop does not destroy the window; that is left to finishProgram, after which none
  // is alive.
  EXPECT_TRUE(IsWindow(mainWindow));
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
  EXPECT_EQ(platform::testing::liveWindows(), 0);
}

TEST_F(CommandLoopTest, CancelledOpenKeepsDocumentAndPosition) {
  const std::string path = writeFile("doc.yox", "1\r2\r3\r4\r5\r6\r7\r8\r9\r");
  startProgram(path);
  // A copy of the handle and length, compared after the loop to show that the block was not
  // replaced.
  const DocumentBuffer before = documentBuffer;
  host().scroll(SB_THUMBPOSITION, 7);
  host().chooseMenuItem(CMD_OPEN);  // no answer: the chooser is cancelled
  commandLoop();

  ASSERT_EQ(host().fileChooserRequests().size(), 1u);
  const platform::FileChooserRequest& request = host().fileChooserRequests()[0];
  EXPECT_EQ(request.title, "Open...");
  EXPECT_EQ(request.filters,
            (std::vector<std::pair<std::string, std::string>>{{"*.yox", "*.yox"}}));
  EXPECT_EQ(request.initialDir, "");
  EXPECT_EQ(request.maxPath, 254u);
  EXPECT_EQ(request.owner, platform::core().hostWindowOf(mainWindow));

  // The name follows the chooser, not the document on show: it is empty after a cancel, though
  // doc.yox is still displayed.
  EXPECT_TRUE(documentName.empty());
  EXPECT_EQ(documentBuffer.handle, before.handle);
  EXPECT_EQ(documentBuffer.length, before.length);
  EXPECT_EQ(GetScrollPos(mainWindow, SB_VERT), 7);
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

TEST_F(CommandLoopTest, OpenedDocumentReplacesTheFirstFromTheTop) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "x\r";
  const std::string first = writeFile("first.yox", thirty);
  const std::string second = writeFile("second.yox", "a\r\nb\r\nc\r\nd\r\n");
  startProgram(first);
  host().scroll(SB_THUMBPOSITION, 3);  // a position the new range would hold
  host().chooseMenuItem(CMD_OPEN);
  host().answerFileChooser(second);
  // While the dialog is shown the first document is still whole.
  DocumentBuffer duringDialog{};
  // The hook must be set before commandLoop, which shows the dialog; the copy is needed because
  // the second load replaces documentBuffer before the checks run.
  hooks().fileChooser = [&](const platform::FileChooserRequest&) {
    duringDialog = documentBuffer;
  };
  commandLoop();

  EXPECT_TRUE(duringDialog.handle);
  // 30 lines of two bytes each, the length of the first document.
  EXPECT_EQ(duringDialog.length, 60);
  EXPECT_EQ(documentName, second);
  EXPECT_EQ(documentBytes(), "a\r\nb\r\nc\r\nd\r\n");
  INT minPos = -1, maxPos = -1;
  GetScrollRange(mainWindow, SB_VERT, &minPos, &maxPos);
  EXPECT_EQ(minPos, 0);
  // One position for each of the four line ends. The old position 3 would fit this range, so the 0
  // below comes from a reset and not from clamping.
  EXPECT_EQ(maxPos, 4);
  EXPECT_EQ(GetScrollPos(mainWindow, SB_VERT), 0);
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

}  // namespace
}  // namespace yox::test
