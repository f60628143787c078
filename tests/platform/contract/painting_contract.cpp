// The paint cycle: invalidation, erasing, the window's own device context.
#include <gmock/gmock.h>

#include "contract/platform_contract.h"
#include "platform/core.h"
#include "testing/platform_seams.h"

namespace platform::contract {
namespace {

using namespace win16;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A paint handler that keeps what BeginPaint handed out.
struct PaintProbe {
  // Overwritten by every WM_PAINT, so a test reads it after UpdateWindow and sees the values of
  // the latest paint.
  PAINTSTRUCT ps{};
  int paints = 0;
  // The returned function captures `this`, so the probe has to stay alive and in place while the
  // function is installed. Messages other than WM_PAINT get no answer here, which lets the
  // WM_ERASEBKGND sent from inside BeginPaint reach the default processing.
  PlatformContract::Handler handler() {
    return [this](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m != WM_PAINT) return std::nullopt;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      ++paints;
      return 0;
    };
  }
};

// Paints one fresh window per class background and checks the answer to the erase message, the
// fErase flag and the recorded fills against each other. A usable background gives 1, FALSE and
// one fill of the client area; the null brush gives 0, TRUE and no fill.
TEST_P(PlatformContract, BeginPaintErasesWithTheClassBackground) {
  struct Case {
    const char* name;
    // Holds either a system colour index plus one or the value of a brush handle. The added one
    // keeps colour index 0 apart from "no brush".
    WORD background;
    std::optional<COLORREF> fill;  // none: nothing to erase with
  };
  const Case cases[] = {
      {"window colour", COLOR_WINDOW + 1, rec().sysColor(COLOR_WINDOW)},
      {"window text colour", COLOR_WINDOWTEXT + 1, rec().sysColor(COLOR_WINDOWTEXT)},
      {"grey brush", GetStockObject(GRAY_BRUSH).value, COLORREF{0x00808080}},
      {"null brush", GetStockObject(NULL_BRUSH).value, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND w = makeWindow(WindowOptions{.background = c.background});
    PaintProbe probe;
    std::optional<LRESULT> erased;
    WPARAM eraseParam = 0;
    auto paint = probe.handler();
    handler = [&](HWND h, UINT m, WPARAM wParam,
                  LPARAM lParam) -> std::optional<LRESULT> {
      // Runs nested: the probe's BeginPaint sends this message while the WM_PAINT call is still in
      // progress. The default answer is stored and handed on unchanged, so the test observes the
      // erase without altering it.
      if (m == WM_ERASEBKGND) {
        eraseParam = wParam;
        erased = DefWindowProc(h, m, wParam, lParam);
        return erased;
      }
      return paint(h, m, wParam, lParam);
    };
    // Dropped after the window is made, so that the single fill expected below can only come from
    // this paint.
    rec().fills.clear();
    UpdateWindow(w);
    ASSERT_EQ(probe.paints, 1);
    ASSERT_TRUE(erased.has_value());
    // WM_ERASEBKGND carries the device context in wParam, and it has to be the one BeginPaint then
    // reports.
    EXPECT_EQ(eraseParam, probe.ps.hdc.value);
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_TRUE(sameRect(probe.ps.rcPaint, client));
    if (c.fill) {
      EXPECT_EQ(*erased, 1);
      EXPECT_EQ(probe.ps.fErase, FALSE);
      ASSERT_EQ(rec().fills.size(), 1u);
      EXPECT_EQ(rec().fills[0].window, core().hostWindowOf(w));
      EXPECT_EQ(rec().fills[0].color, *c.fill);
      EXPECT_TRUE(sameRect(rec().fills[0].rect, client));
    } else {
      EXPECT_EQ(*erased, 0);
      EXPECT_EQ(probe.ps.fErase, TRUE) << "the background is still to be erased";
      EXPECT_THAT(rec().fills, IsEmpty());
    }
    DestroyWindow(w);
    handler = nullptr;  // it holds this case's locals
  }
}

// Checks that erase requests add up until the next paint: FALSE then TRUE erases, and so does TRUE
// then FALSE, so a later FALSE does not withdraw an earlier request. One window serves all cases,
// because each paint leaves it valid for the next.
TEST_P(PlatformContract, EraseOnlyWhenAnInvalidationAskedForIt) {
  struct Case {
    std::vector<BOOL> erases;
    bool erased;
  };
  const Case cases[] = {
      {{FALSE}, false},
      {{TRUE}, true},
      {{FALSE, TRUE}, true},
      {{TRUE, FALSE}, true},
  };
  const HWND w = makeWindow();
  // A new visible window still has an erase pending. Without this paint the first case, a lone
  // FALSE, would see WM_ERASEBKGND as well.
  validate(w);
  PaintProbe probe;
  handler = probe.handler();
  for (const Case& c : cases) {
    for (const BOOL erase : c.erases) InvalidateRect(w, nullptr, erase);
    seen.clear();
    UpdateWindow(w);
    // WM_PAINT comes first because the erase is sent from within its handling, by BeginPaint.
    const std::vector<UINT> expected = c.erased
                                           ? std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}
                                           : std::vector<UINT>{WM_PAINT};
    EXPECT_EQ(messagesSeen(), expected);
  }
}

TEST_P(PlatformContract, UpdateWindowPaintsOnlyAnInvalidWindow) {
  const HWND w = makeWindow();
  PaintProbe probe;
  handler = probe.handler();
  UpdateWindow(w);
  EXPECT_EQ(probe.paints, 1) << "a new visible window starts invalid";
  UpdateWindow(w);
  EXPECT_EQ(probe.paints, 1) << "the paint validated it";
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  EXPECT_EQ(probe.paints, 2);
}

TEST_P(PlatformContract, NewWindowIsInvalidWithEraseOnlyWhenVisible) {
  // Leaves out WS_VISIBLE and is made first, so the check for pending work that follows concerns
  // this window alone.
  const HWND hidden = makeWindow(WindowOptions{.style = WS_OVERLAPPEDWINDOW});
  EXPECT_FALSE(core().hasPendingWork());
  const HWND shown = makeWindow();
  // The paint is not posted by the test; GetMessage yields it from the window's invalid state. If
  // nothing were pending, the core would wait for input and RecordingHost would throw.
  const MSG msg = take();
  EXPECT_EQ(msg.message, WM_PAINT);
  EXPECT_EQ(msg.hwnd, shown);
  seen.clear();
  DispatchMessage(&msg);  // unhandled: the default processing paints
  EXPECT_THAT(messagesSeen(), ElementsAre(WM_PAINT, WM_ERASEBKGND));
  EXPECT_FALSE(core().hasPendingWork()) << "the default paint validated the window";
  EXPECT_TRUE(IsWindow(hidden));
}

TEST_P(PlatformContract, EndPaintPresentsThePaintedPart) {
  const HWND w = makeWindow();
  validate(w);
  const RECT part{4, 8, 40, 30};
  InvalidateRect(w, &part, FALSE);
  // Painting in validate() may have presented too, and only the partial paint is to be counted.
  rec().presents.clear();
  PaintProbe probe;
  handler = probe.handler();
  UpdateWindow(w);
  ASSERT_EQ(rec().presents.size(), 1u);
  EXPECT_EQ(rec().presents[0].window, core().hostWindowOf(w));
  EXPECT_TRUE(sameRect(rec().presents[0].rect, part));
}

// Relies on the default WindowOptions, whose class style includes CS_OWNDC. GetDC and BeginPaint
// then hand out the same context, and neither ReleaseDC nor EndPaint puts its settings back.
TEST_P(PlatformContract, OwnDeviceContextKeepsItsSettings) {
  const HWND w = makeWindow();
  validate(w);
  const HDC dc = GetDC(w);
  ASSERT_TRUE(dc);
  LOGFONT lf{};
  lf.lfHeight = 20;
  const HFONT font = CreateFontIndirect(&lf);
  const HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
  SetTextColor(dc, RGB(10, 20, 30));
  SetBkColor(dc, RGB(40, 50, 60));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_UPDATECP);
  MoveTo(dc, 7, 9);
  SelectObject(dc, font);
  SelectObject(dc, pen);
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  EXPECT_EQ(GetDC(w), dc);
  EXPECT_EQ(ReleaseDC(w, dc), 1);

  // The second round shows that EndPaint reset nothing. Erasing is asked for each time, so the
  // background fill must leave the settings alone too.
  for (int paint = 0; paint < 2; ++paint) {
    SCOPED_TRACE(paint);
    InvalidateRect(w, nullptr, TRUE);
    PAINTSTRUCT ps{};
    EXPECT_EQ(BeginPaint(w, &ps), dc);
    EXPECT_EQ(ps.hdc, dc);
    // The setters and SelectObject return the previous value, so setting the same value again
    // reads it without changing it.
    EXPECT_EQ(SetTextColor(dc, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(SetBkColor(dc, RGB(40, 50, 60)), RGB(40, 50, 60));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SetTextAlign(dc, TA_UPDATECP), TA_UPDATECP);
    // The position comes back packed, x in the low word and y in the high one: (7, 9) is 9 * 65536
    // + 7 = 589831.
    EXPECT_EQ(GetCurrentPosition(dc), MAKELONG(7, 9));
    EXPECT_EQ(SelectObject(dc, font), font);
    EXPECT_EQ(SelectObject(dc, pen), pen);
    EndPaint(w, &ps);
  }
}

TEST_P(PlatformContract, EveryNewDeviceContextStartsWithTheDefaults) {
  const HWND own = makeWindow();
  // Without CS_OWNDC in the class style, this window takes a new context for each GetDC.
  const HWND common = makeWindow(WindowOptions{.classStyle = CS_HREDRAW | CS_VREDRAW});
  const int contextsBefore = platform::testing::liveDeviceContexts();
  const HDC dcs[] = {GetDC(own), GetDC(common), GetDC(GetDesktopWindow())};
  for (const HDC dc : dcs) {
    ASSERT_TRUE(dc);
    // Each call returns what was set before it, which on a new context is the default. The context
    // is altered on the way, so each default can be read this way only once.
    EXPECT_EQ(SetTextColor(dc, 0), COLORREF{0x000000});
    EXPECT_EQ(SetBkColor(dc, 0), COLORREF{0xFFFFFF});
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetTextAlign(dc, TA_NOUPDATECP), TA_NOUPDATECP);
    EXPECT_EQ(GetCurrentPosition(dc), 0u);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(GRAY_BRUSH)), GetStockObject(WHITE_BRUSH));
    LOGFONT lf{};
    const HFONT font = CreateFontIndirect(&lf);
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    // A font must not be deleted while it is selected into a context, so the system font goes back
    // in first.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  // The context in dcs[1] is still held here, so the two handles must differ. This one is never
  // released and accounts for the extra context in the final count.
  EXPECT_NE(GetDC(common), dcs[1]) << "a window without its own context gets a fresh one";
  for (int i = 0; i < 3; ++i) ReleaseDC(HWND{}, dcs[i]);
  EXPECT_EQ(platform::testing::liveDeviceContexts(), contextsBefore + 1)
      << "only the fresh context taken above is still out";
}

}  // namespace
}  // namespace platform::contract
