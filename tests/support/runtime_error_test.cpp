/*
 * Checks how a fatal error turns its number into box text and exit status, and that the program is
 * cleaned up on the way out. The first test starts the program anew for each number and raises the
 * error directly; the second raises one error while the box of another is open.
 */
#include "support/runtime_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user.h"
#include "program_run.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "shell/message_routing.h"
#include "testing/platform_seams.h"
#include "testing/program_seams.h"

namespace yox::test {

using namespace win16;
namespace {

class RuntimeErrorTest : public ProgramTest {};

struct ErrorText {
  std::int8_t number;
  const char* text;
  // The number's low byte read as unsigned: -2 gives 256 - 2 = 254, and -128 gives 128.
  int status;
};

TEST_F(RuntimeErrorTest, NumberIsShownWithSignAndThreeDigits) {
  const ErrorText cases[] = {
      {-2, "yoxview Runtime Error -002", 254},   {77, "yoxview Runtime Error  077", 77},
      {8, "yoxview Runtime Error  008", 8},      {-12, "yoxview Runtime Error -012", 244},
      {-13, "yoxview Runtime Error -013", 243},  {3, "yoxview Runtime Error  003", 3},
      {1, "yoxview Runtime Error  001", 1},      {0, "yoxview Runtime Error  000", 0},
      {127, "yoxview Runtime Error  127", 127},  {-1, "yoxview Runtime Error -001", 255},
      {-128, "yoxview Runtime Error -128", 128},
  };
  for (const ErrorText& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(testing::runtimeErrorText(c.number), c.text);
    // Raising the error ends the program, so each case needs a fresh one; new hooks also bring the
    // box count back to zero.
    useHost({});
    startProgram("");
    EXPECT_EQ(exitStatusOf([&] { raiseFatalError(c.number); }), c.status);
    // A stop box with one OK button, no owner and no caption of its own.
    ASSERT_EQ(hooks().boxes.size(), 1u);
    EXPECT_EQ(hooks().boxes[0].text, c.text);
    EXPECT_FALSE(hooks().boxes[0].owner);
    EXPECT_EQ(hooks().boxes[0].caption, "Error");
    EXPECT_EQ(hooks().boxes[0].style, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(testing::lastErrorNumber(), c.number);
    // The orderly end has run: nothing of the program is left.
    EXPECT_EQ(platform::testing::liveWindows(), 0);
    EXPECT_EQ(platform::testing::registeredClasses(), 0);
  }
}

HandlerResult raiseOnCommand(HWND, UINT, WPARAM wParam, LPARAM) {
  // No return is needed, as raiseFatalError leaves by an exception. The command id becomes the
  // error number, so it has to fit in a signed byte.
  raiseFatalError(static_cast<std::int8_t>(wParam));
}

TEST_F(RuntimeErrorTest, ErrorWhileABoxIsShownGetsItsOwnBox) {
  startProgram("");
  // A command that reaches the window while the first box is shown raises
  // the second error.
  registerHandler(mainWindow, WM_COMMAND, WM_COMMAND, &raiseOnCommand);
  // Queued ahead of the acknowledgements, so the command arrives while the first box is still
  // open.
  host().chooseMenuItem(77);
  host().acknowledgeMessageBox();
  host().acknowledgeMessageBox();
  // The nested error decides the status: 77, not the 254 that -2 gives alone.
  EXPECT_EQ(exitStatusOf([] { raiseFatalError(-2); }), 77);
  EXPECT_EQ(host().messageBoxTexts(),
            (std::vector<std::string>{"yoxview Runtime Error -002",
                                      "yoxview Runtime Error  077"}));
}

}  // namespace
}  // namespace yox::test
