// The message box as the core hands it to a host.
#include "contract/platform_contract.h"
#include "platform/core.h"

namespace platform::contract {
namespace {

using namespace win16;

// Calls MessageBox with and without an owner and caption, then compares what the host recorded
// with what was passed in.
TEST_P(PlatformContract, MessageBoxUsesTheDefaultCaptionAndAnswersOk) {
  const HWND w = makeWindow();
  EXPECT_EQ(MessageBox(HWND{}, "Need 386 or better", nullptr, MB_OK | MB_ICONSTOP), IDOK);
  EXPECT_EQ(MessageBox(w, "Text", "Own caption", MB_OK), IDOK);
  ASSERT_EQ(rec().boxes.size(), 2u);
  EXPECT_FALSE(rec().boxes[0].owner);
  EXPECT_EQ(rec().boxes[0].text, "Need 386 or better");
  // A null caption reaches the host as "Error", while the second call's own caption passes through
  // unchanged.
  EXPECT_EQ(rec().boxes[0].caption, "Error");
  EXPECT_EQ(rec().boxes[0].style, MB_OK | MB_ICONSTOP);
  EXPECT_EQ(rec().boxes[1].owner, core().hostWindowOf(w));
  EXPECT_EQ(rec().boxes[1].caption, "Own caption");
}

}  // namespace
}  // namespace platform::contract
