// The queue, dispatch, key translation and input entering as messages.
#include <gmock/gmock.h>

#include "contract/platform_contract.h"
#include "platform/core.h"
#include "testing/platform_seams.h"

namespace platform::contract {
namespace {

using namespace win16;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Feeds the core through posts, sends, invalidations and host input, then checks which messages
// come out and in what order. take() fetches the next message without dispatching it, while
// DispatchMessage and SendMessage run the window procedure, whose calls are logged in seen and can
// be answered by handler. A handler that returns nullopt leaves the message to the normal
// processing. A new window has a paint pending, so tests that need an idle queue call validate
// first.
TEST_P(PlatformContract, PostedMessagesComeInOrderBeforeAnyPaint) {
  const HWND w = makeWindow();  // visible, so its client area is invalid
  PostMessage(w, TEST_MESSAGE, 1, 10);
  PostMessage(w, TEST_MESSAGE, 2, 20);
  for (const WPARAM expected : {WPARAM{1}, WPARAM{2}}) {
    const MSG msg = take();
    EXPECT_EQ(msg.message, TEST_MESSAGE);
    EXPECT_EQ(msg.wParam, expected);
    EXPECT_EQ(msg.lParam, expected * 10);
    EXPECT_EQ(msg.hwnd, w);
  }
  // The paint was pending before either post, yet it is delivered only once the posted messages
  // are used up.
  const MSG paint = take();
  EXPECT_EQ(paint.message, WM_PAINT);
  EXPECT_EQ(paint.hwnd, w);
  EXPECT_EQ(rec().waits, 0);
}

TEST_P(PlatformContract, GetMessageWaitsForInputWhileNothingIsPending) {
  const HWND w = makeWindow();
  validate(w);
  // The hook runs when the core asks the host to wait, and its post is what lets take() return.
  // Without the earlier validate, the pending paint would be returned and no wait would happen.
  rec().onWait = [&] { PostMessage(w, TEST_MESSAGE, 7, 0); };
  const MSG msg = take();
  EXPECT_EQ(rec().waits, 1);
  EXPECT_EQ(msg.message, TEST_MESSAGE);
  EXPECT_EQ(msg.wParam, 7);
}

TEST_P(PlatformContract, InvalidationsMergeIntoOnePaint) {
  const HWND w = makeWindow();
  validate(w);
  const RECT a{10, 10, 20, 20};
  const RECT b{50, 5, 60, 15};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  InvalidateRect(w, &a, FALSE);
  RECT painted{};
  // BeginPaint both reports the merged rectangle and marks it valid. If the handler skipped it,
  // the area would stay invalid and hasPendingWork would still be true at the end.
  handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps{};
    BeginPaint(h, &ps);
    painted = ps.rcPaint;
    EndPaint(h, &ps);
    return 0;
  };
  const MSG msg = take();
  ASSERT_EQ(msg.message, WM_PAINT);
  DispatchMessage(&msg);
  // The result is the bounding box of a and b: left is the smaller of 10 and 50, top of 10 and 5,
  // right the larger of 20 and 60, bottom of 20 and 15. Invalidating a twice changes nothing.
  EXPECT_EQ(painted.left, 10);
  EXPECT_EQ(painted.top, 5);
  EXPECT_EQ(painted.right, 60);
  EXPECT_EQ(painted.bottom, 20);
  EXPECT_FALSE(core().hasPendingWork());
}

TEST_P(PlatformContract, NestedSendsKeepTheirOwnResults) {
  const HWND w = makeWindow();
  handler = [&](HWND h, UINT m, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (m != TEST_MESSAGE) return std::nullopt;
    if (wParam == 0) return 7;
    // Each level multiplies the inner result by ten and adds its own wParam: 0 gives 7, 1 gives
    // 71, 2 gives 712 and 3 gives 7123. A result overwritten by a nested send would spoil the
    // digits.
    return SendMessage(h, TEST_MESSAGE, static_cast<WPARAM>(wParam - 1), 0) * 10 + wParam;
  };
  EXPECT_EQ(SendMessage(w, TEST_MESSAGE, 3, 0), 7123);
  const MSG msg{w, TEST_MESSAGE, 2, 0, 0, {}};
  EXPECT_EQ(DispatchMessage(&msg), 712);
}

TEST_P(PlatformContract, NothingReachesADestroyedWindow) {
  const HWND w = makeWindow();
  DestroyWindow(w);
  // Destruction itself may send messages to the window, so the log is emptied to count just what
  // arrives afterwards.
  seen.clear();
  const MSG msg{w, TEST_MESSAGE, 0, 0, 0, {}};
  EXPECT_EQ(DispatchMessage(&msg), 0);
  EXPECT_EQ(SendMessage(w, TEST_MESSAGE, 0, 0), 0);
  // A live window agrees to end the session by default, so the 0 here comes from the window being
  // gone.
  EXPECT_EQ(DefWindowProc(w, WM_QUERYENDSESSION, 0, 0), 0);
  EXPECT_THAT(seen, IsEmpty());
}

TEST_P(PlatformContract, TranslateMessagePutsTheCharacterRightBehindItsKey) {
  struct Case {
    UINT message;
    WPARAM key;
    UINT charMessage;  // 0: no character
    WPARAM character;
  };
  // Letters come out in lower case because no Shift key is held. Navigation, function and modifier
  // keys yield no character, and neither does a key release.
  const Case cases[] = {
      {WM_KEYDOWN, 'A', WM_CHAR, 'a'},
      {WM_KEYDOWN, 'Z', WM_CHAR, 'z'},
      {WM_KEYDOWN, '0', WM_CHAR, '0'},
      {WM_KEYDOWN, '9', WM_CHAR, '9'},
      {WM_KEYDOWN, VK_SPACE, WM_CHAR, ' '},
      {WM_KEYDOWN, VK_RETURN, WM_CHAR, '\r'},
      {WM_KEYDOWN, VK_TAB, WM_CHAR, '\t'},
      {WM_KEYDOWN, VK_ESCAPE, WM_CHAR, 0x1B},
      {WM_KEYDOWN, VK_BACK, WM_CHAR, 0x08},
      {WM_KEYDOWN, VK_NEXT, 0, 0},
      {WM_KEYDOWN, VK_F4, 0, 0},
      {WM_KEYDOWN, VK_SHIFT, 0, 0},
      {WM_SYSKEYDOWN, 'F', WM_SYSCHAR, 'f'},
      {WM_SYSKEYDOWN, VK_F4, 0, 0},
      {WM_KEYUP, 'A', 0, 0},
  };
  const HWND w = makeWindow();
  validate(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.message << " key " << c.key);
    // This marker is queued before the key is translated, so the character can only come out first
    // if it is placed ahead of messages already waiting.
    PostMessage(w, TEST_MESSAGE, 0, 0);
    const MSG key{w, c.message, c.key, 1, 0, {}};
    EXPECT_EQ(TranslateMessage(&key) != FALSE, c.charMessage != 0);
    MSG next = take();
    if (c.charMessage != 0) {
      EXPECT_EQ(next.message, c.charMessage);
      EXPECT_EQ(next.wParam, c.character);
      EXPECT_EQ(next.hwnd, w);
      next = take();
    }
    // Finding the marker next shows that at most one character was added, and removing it leaves
    // the queue empty for the next case.
    EXPECT_EQ(next.message, TEST_MESSAGE);
  }
}

TEST_P(PlatformContract, HostInputEntersAsPostedMessages) {
  struct Case {
    const char* name;
    std::function<void(HWND)> input;
    UINT message;
    WPARAM wParam;
    bool altBit;
  };
  const Case cases[] = {
      {"key", [](HWND h) { core().postKey(h, VK_NEXT, false); }, WM_KEYDOWN, VK_NEXT,
       false},
      {"alt key", [](HWND h) { core().postKey(h, 'F', true); }, WM_SYSKEYDOWN, 'F', true},
      {"menu", [](HWND h) { core().postMenuCommand(h, 101); }, WM_COMMAND, 101, false},
      {"close", [](HWND h) { core().postCloseRequest(h); }, WM_SYSCOMMAND, SC_CLOSE,
       false},
  };
  const HWND w = makeWindow();
  validate(w);
  handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CLOSE) return 0;  // keep the window for the next case
    return std::nullopt;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing for each case means that after the loop seen holds only what the last case, the
    // close request, caused.
    seen.clear();
    c.input(w);
    EXPECT_THAT(seen, IsEmpty()) << "input must be queued, not sent";
    const MSG msg = take();
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.message, c.message);
    EXPECT_EQ(msg.wParam, c.wParam);
    // The Alt state travels in a bit of lParam as well as in the choice of WM_SYSKEYDOWN over
    // WM_KEYDOWN.
    EXPECT_EQ((msg.lParam & KF_ALTDOWN_LPARAM) != 0, c.altBit);
    if (c.message == WM_COMMAND || c.message == WM_SYSCOMMAND) {
      EXPECT_EQ(msg.lParam, 0);
    }
    DispatchMessage(&msg);
  }
  // The close request met the window procedure as WM_CLOSE during its dispatch.
  EXPECT_THAT(messagesSeen(), ElementsAre(WM_SYSCOMMAND, WM_CLOSE));
}

TEST_P(PlatformContract, ScrollActionsAreSentAtOnce) {
  struct Case {
    WPARAM code;
    std::int16_t pos;
    LPARAM lParam;
  };
  // The position fills only the low 16 bits of lParam without sign extension, so -1 arrives as
  // 0xFFFF and not as 0xFFFFFFFF.
  const Case cases[] = {
      {SB_LINEDOWN, 0, 0},
      {SB_THUMBTRACK, 1234, 1234},
      {SB_THUMBPOSITION, -1, 0xFFFF},
  };
  const HWND w = makeWindow();
  validate(w);
  for (const Case& c : cases) {
    seen.clear();
    core().scrollAction(w, c.code, c.pos);
    // The window procedure has already run when scrollAction returns, with no take() or dispatch
    // in between.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_VSCROLL);
    EXPECT_EQ(seen[0].wParam, c.code);
    EXPECT_EQ(seen[0].lParam, c.lParam);
  }
  EXPECT_FALSE(core().hasPendingWork());
}

TEST_P(PlatformContract, ModalPumpDropsKeysAndServesTheRest) {
  const HWND w = makeWindow();
  validate(w);
  for (const UINT key :
       {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR}) {
    PostMessage(w, key, 'A', 1);
  }
  PostMessage(w, WM_COMMAND, 101, 0);
  PostMessage(w, TEST_MESSAGE, 0, 0);
  InvalidateRect(w, nullptr, FALSE);
  seen.clear();
  EXPECT_TRUE(core().hasPendingWork());
  // Returns once no work is left: the six key messages vanish without reaching the window, the
  // other posts are dispatched in order, and the paint comes last.
  core().pumpModal();
  EXPECT_THAT(messagesSeen(), ElementsAre(WM_COMMAND, TEST_MESSAGE, WM_PAINT));
  EXPECT_FALSE(core().hasPendingWork());
}

TEST_P(PlatformContract, QueryEndSessionAsksEveryWindow) {
  const HWND first = makeWindow();
  const HWND second = makeWindow();
  EXPECT_TRUE(core().queryEndSession());
  handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_QUERYENDSESSION && h == first) return 0;
    return std::nullopt;
  };
  seen.clear();
  // One refusal makes the overall answer false, but it must not stop the round: second is still
  // asked although first said no. The order of asking is left open.
  EXPECT_FALSE(core().queryEndSession());
  std::vector<HWND> asked;
  for (const SeenMessage& m : seen) {
    if (m.message == WM_QUERYENDSESSION) asked.push_back(m.hwnd);
  }
  EXPECT_THAT(asked, ::testing::UnorderedElementsAre(first, second));
}

}  // namespace
}  // namespace platform::contract
