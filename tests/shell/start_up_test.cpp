#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_loader.h"
#include "platform/core.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "program_run.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "support/floating_point.h"
#include "support/runtime_error.h"
#include "testing/platform_seams.h"

namespace yox::test {

using namespace win16;
namespace {

using platform::headless::HeadlessHost;
using platform::testing::liveWindows;
using platform::testing::registeredClasses;

class StartUpTest : public ProgramTest {};

struct Geometry {
  std::int16_t screenWidth, screenHeight;
  std::int16_t x, y, width, height;
};

TEST_F(StartUpTest, WindowTakesTheRightHalfOfTheScreen) {
  const Geometry cases[] = {
      {640, 480, 320, 20, 320, 440},
      {1024, 768, 512, 20, 512, 728},
      // An odd width leaves the last column of the screen free.
      {1023, 768, 511, 20, 511, 728},
  };
  for (const Geometry& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
    useHost({.screen = {c.screenWidth, c.screenHeight}, .clientSize = std::nullopt});
    startProgram("");
    EXPECT_EQ(screenWidth, c.screenWidth);
    EXPECT_EQ(screenHeight, c.screenHeight);
    const HeadlessHost::WindowRecord* window = mainWindowRecord();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->spec.x, c.x);
    EXPECT_EQ(window->spec.y, c.y);
    EXPECT_EQ(window->spec.width, c.width);
    EXPECT_EQ(window->spec.height, c.height);
    EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
  }
}

TEST_F(StartUpTest, WindowHasItsTitleMenuScrollBarAndClass) {
  startProgram("");
  const HeadlessHost::WindowRecord* window = mainWindowRecord();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title, "The YOX-Viewer");
  EXPECT_EQ(window->spec.style, 0x12EF0000u);
  EXPECT_EQ(window->spec.classStyle, 0x002Bu);
  EXPECT_EQ(window->spec.background, GetSysColor(COLOR_WINDOW));
  EXPECT_TRUE(window->spec.hasIcon);

  ASSERT_EQ(window->menu.size(), 1u);
  const platform::MenuItemData& file = window->menu[0];
  EXPECT_EQ(file.text, "&File");
  EXPECT_TRUE(file.isPopup);
  ASSERT_EQ(file.popup.size(), 2u);
  EXPECT_EQ(file.popup[0].text, "&Open");
  EXPECT_EQ(file.popup[0].id, 101);
  EXPECT_EQ(file.popup[1].text, "E&xit\tAlt+F4");
  EXPECT_EQ(file.popup[1].id, 109);

  // Before any document the bar offers 0 to 1000, at the top.
  EXPECT_EQ(window->scrollBar.minPos, 0);
  EXPECT_EQ(window->scrollBar.maxPos, 1000);
  EXPECT_EQ(window->scrollBar.pos, 0);

  // The window keeps one context of its own: every request hands out the same.
  const HDC first = GetDC(mainWindow);
  ReleaseDC(mainWindow, first);
  const HDC second = GetDC(mainWindow);
  ReleaseDC(mainWindow, second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

// What the program had made when the first message box was shown.
struct StateAtBox {
  std::string text;
  int windows = -1;
  int classes = -1;
  std::string title;
  bool menuAttached = false;
};

TEST_F(StartUpTest, StepsRunInTheirOrder) {
  StateAtBox seen;
  const auto look = [&](const std::string& text) {
    if (!seen.text.empty()) return;
    seen.text = text;
    seen.windows = liveWindows();
    seen.classes = registeredClasses();
    if (const auto* window = mainWindowRecord()) {
      seen.title = window->title;
      seen.menuAttached = !window->menu.empty();
    }
  };

  // The processor check comes after the class registration and before any
  // window: nothing is shown but the box.
  hooks().messageBox = look;
  platform::testing::setWinFlags(WF_PMODE | WF_CPU286);
  EXPECT_EQ(runProgram(""), 255);
  EXPECT_EQ(seen.text, "Need 386 or better");
  EXPECT_EQ(seen.classes, 1);
  EXPECT_EQ(seen.windows, 0);
  ASSERT_EQ(hooks().boxes.size(), 1u);
  EXPECT_EQ(hooks().boxes[0].text, "Need 386 or better");
  EXPECT_FALSE(hooks().boxes[0].owner);
  EXPECT_EQ(hooks().boxes[0].caption, "Error");
  EXPECT_EQ(hooks().boxes[0].style, MB_OK | MB_ICONSTOP);
  EXPECT_EQ(registeredClasses(), 0);

  // The load from the command line comes after the window with its title
  // and menu, and before the first event is awaited: the box takes the
  // acknowledgement, and the step behind it is never reached.
  useHost({});
  seen = StateAtBox{};
  hooks().messageBox = look;
  host().acknowledgeMessageBox();
  host().chooseMenuItem(CMD_EXIT);
  EXPECT_EQ(runProgram((tempDir() / "missing.yox").string()), 254);
  EXPECT_EQ(seen.text, "yoxview Runtime Error -002");
  EXPECT_EQ(seen.windows, 1);
  EXPECT_EQ(seen.title, "The YOX-Viewer");
  EXPECT_TRUE(seen.menuAttached);
  EXPECT_EQ(host().pendingSteps(), 1u);
  EXPECT_EQ(liveWindows(), 0);
  EXPECT_EQ(registeredClasses(), 0);
}

TEST_F(StartUpTest, WindowThatCannotBeMadeIsAnError) {
  // Without its class the window cannot be made.
  registerWindowClass();
  unregisterWindowClass();
  initFloatingPoint();
  EXPECT_EQ(exitStatusOf([] { startUp(""); }), 244);
  EXPECT_EQ(host().messageBoxTexts(),
            std::vector<std::string>{"yoxview Runtime Error -012"});
  EXPECT_EQ(liveWindows(), 0);
}

TEST_F(StartUpTest, CommandLineTextIsOneName) {
  const std::string names[] = {
      "two words.yox",
      "\"quoted\".yox",
      " leading and trailing blanks ",
      "it's \"both\" here.yox",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    useHost({});
    const std::string path = writeFile(name, "first\rsecond\r");
    startProgram(path);
    EXPECT_EQ(documentName, path);
    EXPECT_EQ(documentBytes(), "first\rsecond\r");
    EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
  }
}

TEST_F(StartUpTest, EmptyCommandLineLoadsNothing) {
  startProgram("");
  EXPECT_FALSE(documentBuffer.handle);
  EXPECT_TRUE(documentName.empty());
  EXPECT_TRUE(host().fileChooserRequests().empty());
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

TEST_F(StartUpTest, BlankNameIsNotEmptyAndFailsToOpen) {
  EXPECT_EQ(runProgram("   "), 254);
  EXPECT_EQ(host().messageBoxTexts(),
            std::vector<std::string>{"yoxview Runtime Error -002"});
}

}  // namespace
}  // namespace yox::test
