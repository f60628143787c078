// Classes, windows, default processing, scroll bars and menus.
#include <gmock/gmock.h>

#include "contract/platform_contract.h"
#include "platform/core.h"
#include "testing/platform_seams.h"

namespace platform::contract {
namespace {

using namespace win16;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Uses one WNDCLASS for three registrations: the first succeeds, the second fails on the taken
// name, and the third succeeds again after UnregisterClass. In between, CreateWindow has to fail
// both for a name never registered and for one that was removed.
TEST_P(PlatformContract, ClassNamesAreKeys) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &PlatformContract::windowProc;
  wc.hInstance = programInstance();
  wc.lpszClassName = "keyed";
  EXPECT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0) << "a second registration of the name fails";
  EXPECT_FALSE(CreateWindow("unknown", "", WS_VISIBLE, 0, 0, 50, 50, HWND{}, HMENU{},
                            programInstance(), nullptr));
  // The fixture reset the platform and no window was made before, so a failed creation must leave
  // the count at exactly zero.
  EXPECT_EQ(platform::testing::liveWindows(), 0);
  EXPECT_TRUE(UnregisterClass("keyed", programInstance()));
  EXPECT_FALSE(CreateWindow("keyed", "", WS_VISIBLE, 0, 0, 50, 50, HWND{}, HMENU{},
                            programInstance(), nullptr));
  EXPECT_NE(RegisterClass(&wc), 0) << "the name is free again";
  EXPECT_NE(programInstance().value, 0);
}

TEST_P(PlatformContract, CreateWindowSendsCreateToALiveWindow) {
  bool liveDuringCreate = false;
  // Only looks on: it gives no answer, so WM_CREATE still gets its default result and the creation
  // goes ahead.
  handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CREATE) liveDuringCreate = IsWindow(h) != FALSE;
    return std::nullopt;
  };
  const HWND w = makeWindow();
  EXPECT_TRUE(liveDuringCreate);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].message, WM_CREATE);
  // The handle seen during WM_CREATE is the one CreateWindow returns afterwards, so a program may
  // store it from within the message.
  EXPECT_EQ(seen[0].hwnd, w);

  handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // An answer of -1 to WM_CREATE refuses the window; CreateWindow then returns a null handle.
    if (m == WM_CREATE) return -1;
    return std::nullopt;
  };
  // The first window is still alive, so the refused one is measured against this count and not
  // against zero.
  const int windowsBefore = platform::testing::liveWindows();
  const std::string name = registerClass(WindowOptions{});
  EXPECT_FALSE(CreateWindow(name.c_str(), "", WS_VISIBLE, 0, 0, 50, 50, HWND{}, HMENU{},
                            programInstance(), nullptr))
      << "a window that refuses its creation is not made";
  EXPECT_EQ(platform::testing::liveWindows(), windowsBefore);
}

TEST_P(PlatformContract, DestroyWindowTakesMenuAndContextAlong) {
  // Both counts are taken before the window exists, so the context of its own, which the default
  // class style asks for, has to be gone at the end as well.
  const int menusBefore = platform::testing::liveMenus();
  const int contextsBefore = platform::testing::liveDeviceContexts();
  const HWND w = makeWindow();
  const HMENU bar = CreateMenu();
  const HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 101, "&Open");
  // With MF_POPUP the id argument carries the handle of the pop-up. The pop-up then belongs to the
  // bar and the bar to the window, which is why the menu count can return to its start without any
  // DestroyMenu.
  AppendMenu(bar, MF_POPUP, file.value, "&File");
  SetMenu(w, bar);
  const HDC dc = GetDC(w);
  // Fetched while the window lives, to compare with the host's record and to look up again after
  // the destruction.
  const HostWindow native = core().hostWindowOf(w);
  // Never dispatched. Together with the first paint, which is also outstanding, it would keep
  // hasPendingWork true if destroying the window left its work behind.
  PostMessage(w, TEST_MESSAGE, 0, 0);

  bool liveDuringDestroy = false;
  handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_DESTROY) liveDuringDestroy = IsWindow(h) != FALSE;
    return std::nullopt;
  };
  seen.clear();
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_THAT(messagesSeen(), ElementsAre(WM_DESTROY));
  EXPECT_TRUE(liveDuringDestroy);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_THAT(rec().destroyed, ElementsAre(native));
  EXPECT_EQ(platform::testing::liveMenus(), menusBefore);
  EXPECT_EQ(platform::testing::liveDeviceContexts(), contextsBefore);
  // The handle is stale by now, and the query has to answer 0 for it.
  EXPECT_EQ(GetCurrentPosition(dc), 0u);
  EXPECT_FALSE(core().windowOf(native));
  EXPECT_FALSE(core().hasPendingWork()) << "its queued messages went with it";
  EXPECT_FALSE(DestroyWindow(w));
}

TEST_P(PlatformContract, TitleAndClientRectComeFromTheHost) {
  const HWND w = makeWindow();
  SetWindowText(w, "The YOX-Viewer");
  EXPECT_EQ(rec().titles[core().hostWindowOf(w).id], "The YOX-Viewer");

  // Starts at -1 so that an edge GetClientRect failed to write would show; left and top must turn
  // into 0.
  RECT client{-1, -1, -1, -1};
  GetClientRect(w, &client);
  const ClientSize size = rec().clientSize(core().hostWindowOf(w));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, size.width);
  EXPECT_EQ(client.bottom, size.height);
  EXPECT_GT(size.width, 0);
  EXPECT_GT(size.height, 0);
  // The 320 x 240 asked for is the outer size. The frame and bars can only take away from it, and
  // how much is left to the host.
  EXPECT_LE(size.width, 320);
  EXPECT_LE(size.height, 240);

  const HWND desktop = GetDesktopWindow();
  EXPECT_TRUE(IsWindow(desktop));
  RECT screen{};
  GetClientRect(desktop, &screen);
  EXPECT_EQ(screen.left, 0);
  EXPECT_EQ(screen.top, 0);
  EXPECT_EQ(screen.right, rec().screenSize().width);
  EXPECT_EQ(screen.bottom, rec().screenSize().height);
  EXPECT_GT(screen.right, 0);
}

// Follows close requests through the default processing, one message per step: Alt+F4 becomes
// WM_SYSCOMMAND, that becomes WM_CLOSE, and that destroys the window. Each step passes through the
// window procedure, so a program could step in at any of them.
TEST_P(PlatformContract, CloseRequestsBecomeWmCloseWhichDestroys) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<UINT> seen;
  };
  // The low word of a key message's lParam is the repeat count, here 1; the flag says that Alt is
  // held.
  const LPARAM alt = KF_ALTDOWN_LPARAM | 1;
  // The three F4 rows and Alt+X differ from each other in one respect at a time. A plain
  // WM_KEYDOWN closes nothing even with the Alt flag set, and WM_SYSKEYDOWN needs both the flag
  // and the F4 key.
  const Case cases[] = {
      {"system menu Close",
       WM_SYSCOMMAND,
       SC_CLOSE,
       0,
       {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}},
      {"Alt+F4",
       WM_SYSKEYDOWN,
       VK_F4,
       alt,
       {WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}},
      {"F4 without Alt", WM_SYSKEYDOWN, VK_F4, 1, {WM_SYSKEYDOWN}},
      {"F4 as a plain key", WM_KEYDOWN, VK_F4, alt, {WM_KEYDOWN}},
      {"Alt+X", WM_SYSKEYDOWN, 'X', alt, {WM_SYSKEYDOWN}},
      {"WM_CLOSE", WM_CLOSE, 0, 0, {WM_CLOSE, WM_DESTROY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND w = makeWindow();
    seen.clear();
    EXPECT_EQ(SendMessage(w, c.message, c.wParam, c.lParam), 0);
    EXPECT_EQ(messagesSeen(), c.seen);
    // Derived from the expected messages: a row ending in WM_DESTROY must leave no window, and any
    // other row must leave it alive.
    const bool destroyed = c.seen.back() == WM_DESTROY;
    EXPECT_EQ(IsWindow(w) == FALSE, destroyed);
    if (!destroyed) DestroyWindow(w);
  }
}

TEST_P(PlatformContract, HitTestFindsTheClientArea) {
  const HWND w = makeWindow();
  const HostWindow native = core().hostWindowOf(w);
  // A host may give no client origin. The position makeWindow asks for, (16, 24), then stands in.
  const POINT origin = rec().clientOrigin(native).value_or(POINT{16, 24});
  RECT client{};
  GetClientRect(w, &client);
  // Packs a screen point as WM_NCHITTEST expects it, x in the low word and y in the high one: (16,
  // 24) becomes 0x00180010.
  auto at = [](int x, int y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
  };
  struct Case {
    int dx, dy;
    LRESULT hit;
  };
  // Offsets from the client origin. Right and bottom are exclusive: in a client area 300 wide,
  // offset 299 still hits and 300 does not.
  const Case cases[] = {
      {0, 0, HTCLIENT},
      {client.right - 1, client.bottom - 1, HTCLIENT},
      {-1, 0, HTNOWHERE},
      {0, -1, HTNOWHERE},
      {client.right, 0, HTNOWHERE},
      {0, client.bottom, HTNOWHERE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefWindowProc(w, WM_NCHITTEST, 0, at(origin.x + c.dx, origin.y + c.dy)),
              c.hit)
        << c.dx << "," << c.dy;
  }
}

TEST_P(PlatformContract, DefaultAnswersOfOtherMessages) {
  const HWND w = makeWindow();
  // The default answer 1 agrees to the end of the session; the messages below get 0.
  EXPECT_EQ(DefWindowProc(w, WM_QUERYENDSESSION, 0, 0), 1);
  for (const UINT m : {WM_COMMAND, WM_KEYDOWN, WM_VSCROLL, WM_SIZE, TEST_MESSAGE}) {
    EXPECT_EQ(DefWindowProc(w, m, 1, 1), 0) << m;
  }
  EXPECT_TRUE(IsWindow(w));
}

// Reports a resize although the size has not changed, so nothing new is uncovered and only the
// class style can make the window invalid. Either redraw style is enough by itself.
TEST_P(PlatformContract, ClientResizedRedrawsWhatTheClassAsks) {
  struct Case {
    UINT classStyle;
    bool invalid;
  };
  const Case cases[] = {
      {CS_HREDRAW | CS_VREDRAW, true},
      {CS_HREDRAW, true},
      {CS_VREDRAW, true},
      {0, false},  // same size: nothing new came into view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classStyle);
    const HWND w = makeWindow(WindowOptions{.classStyle = c.classStyle});
    // The first paint of a new window would otherwise still be pending and make even the case
    // without redraw styles look invalid.
    validate(w);
    seen.clear();
    core().clientResized(w);
    RECT client{};
    GetClientRect(w, &client);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_SIZE);
    EXPECT_EQ(seen[0].lParam,
              static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.right),
                                           static_cast<WORD>(client.bottom))));
    EXPECT_EQ(core().hasPendingWork(), c.invalid);
    // The whole client area must be invalid with an erase pending. BeginPaint is called directly
    // here, so WM_ERASEBKGND appears without a WM_PAINT before it.
    if (c.invalid) {
      PAINTSTRUCT ps{};
      seen.clear();
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      EXPECT_EQ(ps.rcPaint.right, client.right);
      EXPECT_EQ(ps.rcPaint.bottom, client.bottom);
      EXPECT_THAT(messagesSeen(), ElementsAre(WM_ERASEBKGND));
    }
    DestroyWindow(w);
  }
}

TEST_P(PlatformContract, ScrollBarKeepsPositionInsideItsRange) {
  enum Op { Pos, Range };
  struct Step {
    Op op;
    // A Pos step uses only `a`, the new position; a Range step sets the range from `a` to `b`.
    INT a, b;
    // SetScrollPos returns the position before the call; Range rows fill in 0, which is not
    // checked.
    INT returned;  // of SetScrollPos
    INT min, max, pos;
  };
  // The steps build on one another, so their order matters. Position 500 is cut to 100 and returns
  // the earlier 50; shrinking the range to 0..12 pulls 995 down to 12; widening it afterwards
  // leaves 12 where it is.
  const Step steps[] = {
      {Pos, 50, 0, 0, 0, 100, 50},
      {Pos, 500, 0, 50, 0, 100, 100},
      {Pos, -5, 0, 100, 0, 100, 0},
      {Range, 0, 1000, 0, 0, 1000, 0},
      {Pos, 995, 0, 0, 0, 1000, 995},
      {Range, 0, 12, 0, 0, 12, 12},
      {Range, -32768, 32767, 0, -32768, 32767, 12},
      {Pos, -32768, 0, 12, -32768, 32767, -32768},
      {Range, 0, 0, 0, 0, 0, 0},
      {Range, 0, 3, 0, 0, 3, 0},
  };
  const HWND w = makeWindow();
  const std::uint32_t native = core().hostWindowOf(w).id;
  INT min = -1, max = -1;
  GetScrollRange(w, SB_VERT, &min, &max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 100);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  // Tested with contains, since [] would insert an empty entry and hide a bar that was never
  // reported.
  ASSERT_TRUE(rec().scrollBars.contains(native))
      << "the host knows the bar from the start";
  EXPECT_EQ(rec().scrollBars[native].maxPos, 100);
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message()
                 << (s.op == Pos ? "pos " : "range ") << s.a << " " << s.b);
    if (s.op == Pos) {
      EXPECT_EQ(SetScrollPos(w, SB_VERT, s.a, TRUE), s.returned);
    } else {
      SetScrollRange(w, SB_VERT, s.a, s.b, TRUE);
    }
    GetScrollRange(w, SB_VERT, &min, &max);
    EXPECT_EQ(min, s.min);
    EXPECT_EQ(max, s.max);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), s.pos);
    // Read anew after each step, because the host has to hold the same range and position as the
    // core.
    const ScrollBarState& shown = rec().scrollBars[native];
    EXPECT_EQ(shown.minPos, s.min);
    EXPECT_EQ(shown.maxPos, s.max);
    EXPECT_EQ(shown.pos, s.pos);
    // A range with equal ends hides the bar, as after the step to 0..0; the next step, 0..3, shows
    // it again.
    EXPECT_EQ(shown.visible(), s.min != s.max);
  }
}

TEST_P(PlatformContract, MenusReachTheHostAsData) {
  const int menusBefore = platform::testing::liveMenus();
  const HWND w = makeWindow();
  const HMENU bar = CreateMenu();
  const HMENU file = CreatePopupMenu();
  ASSERT_TRUE(bar);
  ASSERT_TRUE(file);
  EXPECT_TRUE(AppendMenu(file, MF_STRING, 101, "&Open"));
  EXPECT_TRUE(AppendMenu(file, MF_STRING, 109, "E&xit\tAlt+F4"));
  EXPECT_TRUE(AppendMenu(bar, MF_POPUP, file.value, "&File"));
  // The value is no menu's handle, so nothing may be appended; the check for a single entry in the
  // bar confirms it.
  EXPECT_FALSE(AppendMenu(bar, MF_POPUP, 0xFFF0, "&Nowhere")) << "not a menu";
  EXPECT_TRUE(SetMenu(w, bar));

  // Refers into the host's record, which a later SetMenu can overwrite, so these checks come
  // before the menu is taken off.
  const MenuData& shown = rec().menus[core().hostWindowOf(w).id];
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "&File");
  EXPECT_TRUE(shown[0].isPopup);
  ASSERT_EQ(shown[0].popup.size(), 2u);
  EXPECT_EQ(shown[0].popup[0].text, "&Open");
  EXPECT_EQ(shown[0].popup[0].id, 101);
  EXPECT_FALSE(shown[0].popup[0].isPopup);
  EXPECT_EQ(shown[0].popup[1].text, "E&xit\tAlt+F4");
  EXPECT_EQ(shown[0].popup[1].id, 109);

  // Detaching the bar first leaves it for the test to destroy. DestroyMenu then takes the pop-up
  // along, and a second call on the same handle fails.
  EXPECT_TRUE(SetMenu(w, HMENU{}));
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_EQ(platform::testing::liveMenus(), menusBefore) << "pop-ups go with their menu";
  EXPECT_FALSE(DestroyMenu(bar));
}

TEST_P(PlatformContract, CursorsAndIconsHaveStableHandles) {
  const HCURSOR arrow = LoadCursor(HINSTANCE{}, IDC_ARROW);
  EXPECT_TRUE(arrow);
  EXPECT_EQ(LoadCursor(HINSTANCE{}, IDC_ARROW), arrow);
  EXPECT_TRUE(LoadIcon(programInstance(), 1));
  // No cursor is set after the platform reset, so the first SetCursor returns a null handle. From
  // then on each call returns the cursor it replaces: setting none gives back the arrow.
  EXPECT_FALSE(platform::testing::currentCursor());
  EXPECT_FALSE(SetCursor(arrow));
  EXPECT_EQ(platform::testing::currentCursor(), arrow);
  EXPECT_EQ(SetCursor(HCURSOR{}), arrow);
}

}  // namespace
}  // namespace platform::contract
