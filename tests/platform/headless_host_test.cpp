// What only the headless host does: fixed metrics, its sizes, scripted
// input, and its dialogs.
#include <gmock/gmock.h>

#include <cstring>

#include "headless_fixture.h"
#include "platform/commdlg.h"
#include "platform/gdi.h"

namespace platform::headless {
namespace {

using namespace win16;
using ::testing::ElementsAre;

TEST_F(HeadlessFixture, FontsHaveFixedMetrics) {
  struct Case {
    INT height;
    INT weight;
    BYTE italic;
    const char* face;
    const char* bytes;
    LONG width, cell;
  };
  const Case cases[] = {
      {16, FW_NORMAL, 0, "Arial", "abc", 24, 16},
      {-16, FW_NORMAL, 0, "Arial", "abc", 24, 16},
      {0, FW_NORMAL, 0, "Arial", "abcd", 32, 16},
      {40, FW_BOLD, 0, "Arial", "x", 20, 40},
      {15, FW_NORMAL, 0, "Courier New", "ab", 14, 15},
      {16, FW_BOLD, 1, "Times New Roman", "\x01\xff<", 24, 16},
      {1, FW_NORMAL, 0, "", "abc", 0, 1},
  };
  const HDC dc = GetDC(GetDesktopWindow());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.height << " " << c.face);
    LOGFONT lf{};
    lf.lfHeight = c.height;
    lf.lfWeight = c.weight;
    lf.lfItalic = c.italic;
    std::strcpy(lf.lfFaceName, c.face);
    const HFONT font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint(dc, c.bytes, static_cast<LONG>(std::strlen(c.bytes)), &size);
    EXPECT_EQ(size.cx, c.width);
    EXPECT_EQ(size.cy, c.cell);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  EXPECT_EQ(GetTextExtent(dc, "ab", 2), MAKELONG(16, 16)) << "the system font";
  ReleaseDC(GetDesktopWindow(), dc);
}

TEST_F(HeadlessFixture, SystemColoursOfTheViewer) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), COLORREF{0x00FFFFFF});
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), COLORREF{0x00000000});
}

TEST_F(HeadlessFixture, ClientAreaIsTheWholeWindowUnlessFixed) {
  struct Case {
    HeadlessOptions options;
    LONG screenWidth, screenHeight, clientWidth, clientHeight;
  };
  const Case cases[] = {
      {HeadlessOptions{}, 1024, 768, 400, 300},
      {HeadlessOptions{ClientSize{640, 480}, std::nullopt}, 640, 480, 400, 300},
      {HeadlessOptions{ClientSize{640, 480}, ClientSize{123, 45}}, 640, 480, 123, 45},
  };
  for (const Case& c : cases) {
    start(c.options);
    RECT screen{}, client{};
    GetClientRect(GetDesktopWindow(), &screen);
    EXPECT_EQ(screen.right, c.screenWidth);
    EXPECT_EQ(screen.bottom, c.screenHeight);
    const HWND w = makeWindow(400, 300);
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, c.clientWidth);
    EXPECT_EQ(client.bottom, c.clientHeight);
  }
}

TEST_F(HeadlessFixture, KeepsARecordOfWhatTheCoreAsked) {
  const HWND w = makeWindow();
  const HostWindow native = core().hostWindowOf(w);
  SetWindowText(w, "The YOX-Viewer");
  SetScrollRange(w, SB_VERT, 0, 1000, TRUE);
  UpdateWindow(w);
  const HeadlessHost::WindowRecord* record = host().window(native);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->spec.x, 30);
  EXPECT_EQ(record->spec.width, 400);
  EXPECT_EQ(record->spec.style & WS_VSCROLL, WS_VSCROLL);
  EXPECT_EQ(record->title, "The YOX-Viewer");
  EXPECT_EQ(record->scrollBar.maxPos, 1000);
  EXPECT_EQ(record->presents, 1);
  EXPECT_EQ(record->lastPresent.right, 400);
  EXPECT_EQ(record->fills, 1);
  EXPECT_EQ(record->lastFillColor, COLORREF{0x00FFFFFF});
  EXPECT_TRUE(record->alive);
  DestroyWindow(w);
  EXPECT_FALSE(host().window(native)->alive);
}

// The standard loop of a program, until its window is gone.
void runUntilClosed(HWND w) {
  MSG msg{};
  while (IsWindow(w) && GetMessage(&msg, HWND{}, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

TEST_F(HeadlessFixture, ScriptStepsBecomeTheCoresInput) {
  const HWND w = makeWindow();
  const HostWindow native = core().hostWindowOf(w);
  host().pressKey(VK_NEXT);
  host().pressKey('F', true);
  host().chooseMenuItem(101);
  host().scroll(SB_LINEDOWN);
  host().dragThumb({3, 5});
  host().resize(200, 100);
  host().requestClose();
  int closes = 0;
  handler() = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CLOSE && ++closes == 1) return 0;  // the first request is declined
    return std::nullopt;
  };
  EXPECT_FALSE(host().inputExhausted());
  runUntilClosed(w);
  EXPECT_TRUE(host().inputExhausted());
  EXPECT_EQ(host().pendingSteps(), 0u);

  struct Expected {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const LPARAM alt = KF_ALTDOWN_LPARAM | 1;
  const Expected expected[] = {
      {WM_KEYDOWN, VK_NEXT, 1},
      {WM_SYSKEYDOWN, 'F', alt},
      {WM_SYSCHAR, 'f', alt},
      {WM_COMMAND, 101, 0},
      {WM_VSCROLL, SB_LINEDOWN, 0},
      {WM_VSCROLL, SB_THUMBTRACK, 3},
      {WM_VSCROLL, SB_THUMBTRACK, 5},
      {WM_VSCROLL, SB_THUMBPOSITION, 5},
      {WM_VSCROLL, SB_ENDSCROLL, 0},
      {WM_SIZE, 0, static_cast<LPARAM>(MAKELONG(200, 100))},
      {WM_SYSCOMMAND, SC_CLOSE, 0},
      {WM_CLOSE, 0, 0},
      {WM_SYSCOMMAND, SC_CLOSE, 0},  // the script has run out
      {WM_CLOSE, 0, 0},
      {WM_DESTROY, 0, 0},
  };
  std::vector<MSG> input;
  for (const MSG& m : seen()) {
    if (m.message != WM_PAINT && m.message != WM_ERASEBKGND && m.message != WM_CREATE) {
      input.push_back(m);
    }
  }
  ASSERT_EQ(input.size(), std::size(expected));
  for (std::size_t i = 0; i < input.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(input[i].message, expected[i].message);
    EXPECT_EQ(input[i].wParam, expected[i].wParam);
    EXPECT_EQ(input[i].lParam, expected[i].lParam);
  }
  const HeadlessHost::WindowRecord* record = host().window(native);
  EXPECT_EQ(record->client.width, 200);
  EXPECT_EQ(record->client.height, 100);
}

TEST_F(HeadlessFixture, ResizeRedrawsWhatTheClassAsks) {
  struct Case {
    const char* name;
    UINT classStyle;
    INT width, height;
    std::optional<RECT> invalid;
  };
  const Case cases[] = {
      {"redraw class, smaller", CS_HREDRAW | CS_VREDRAW, 300, 200, RECT{0, 0, 300, 200}},
      {"plain class, wider", 0, 500, 300, RECT{400, 0, 500, 300}},
      {"plain class, taller", 0, 400, 350, RECT{0, 300, 400, 350}},
      {"plain class, smaller", 0, 300, 200, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(HeadlessOptions{});
    WNDCLASS wc{};
    wc.style = c.classStyle;
    wc.lpfnWndProc = &HeadlessFixture::windowProc;
    wc.lpszClassName = "sized";
    RegisterClass(&wc);
    const HWND w = CreateWindow("sized", "", WS_VISIBLE, 0, 0, 400, 300, HWND{}, HMENU{},
                                HINSTANCE{}, nullptr);
    UpdateWindow(w);
    host().resize(c.width, c.height);
    MSG msg{};
    GetMessage(&msg, HWND{}, 0, 0);
    if (!c.invalid) {
      EXPECT_EQ(msg.message, WM_SYSCOMMAND) << "nothing to paint: the script ran out";
      continue;
    }
    ASSERT_EQ(msg.message, WM_PAINT);
    PAINTSTRUCT ps{};
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    EXPECT_EQ(ps.rcPaint.left, c.invalid->left);
    EXPECT_EQ(ps.rcPaint.top, c.invalid->top);
    EXPECT_EQ(ps.rcPaint.right, c.invalid->right);
    EXPECT_EQ(ps.rcPaint.bottom, c.invalid->bottom);
  }
}

TEST_F(HeadlessFixture, OneStepAtATime) {
  const HWND w = makeWindow();
  UpdateWindow(w);
  host().pressKey('A');
  host().pressKey('B');
  MSG msg{};
  GetMessage(&msg, HWND{}, 0, 0);
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.wParam, 'A');
  EXPECT_EQ(host().pendingSteps(), 1u);
}

TEST_F(HeadlessFixture, AScrollThatChangesNothingDoesNotEndTheWait) {
  const HWND w = makeWindow();
  UpdateWindow(w);
  host().scroll(SB_LINEUP);  // the procedure does nothing with it
  host().pressKey('A');
  MSG msg{};
  GetMessage(&msg, HWND{}, 0, 0);
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_THAT(messagesSeen(), ::testing::Contains(WM_VSCROLL));
}

TEST_F(HeadlessFixture, AnExhaustedScriptNeverHangs) {
  MSG msg{};
  EXPECT_THROW(GetMessage(&msg, HWND{}, 0, 0), std::logic_error) << "no window to close";

  const HWND w = makeWindow();
  UpdateWindow(w);
  handler() = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CLOSE) return 0;  // never closes
    return std::nullopt;
  };
  GetMessage(&msg, HWND{}, 0, 0);
  EXPECT_EQ(msg.message, WM_SYSCOMMAND);
  DispatchMessage(&msg);
  EXPECT_THROW(GetMessage(&msg, HWND{}, 0, 0), std::logic_error);
}

TEST_F(HeadlessFixture, MessageBoxServesTheWindowUntilAcknowledged) {
  const HWND w = makeWindow();
  UpdateWindow(w);
  handler() = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_VSCROLL) InvalidateRect(h, nullptr, TRUE);
    return std::nullopt;
  };
  PostMessage(w, WM_COMMAND, 5, 0);
  host().scroll(SB_PAGEDOWN);
  host().pressKey(VK_NEXT);
  host().acknowledgeMessageBox();
  host().pressKey(VK_HOME);
  seen().clear();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(HWND{}, "Runtime Error -002", nullptr, MB_OK | MB_ICONSTOP), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Runtime Error -002\n");
  EXPECT_THAT(messagesSeen(),
              ElementsAre(WM_VSCROLL, WM_COMMAND, WM_PAINT, WM_ERASEBKGND));
  EXPECT_EQ(host().pendingSteps(), 1u) << "the step behind the acknowledgement waits";
  EXPECT_THAT(host().messageBoxTexts(), ElementsAre("Runtime Error -002"));

  ::testing::internal::CaptureStderr();
  MessageBox(HWND{}, "second", nullptr, MB_OK);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(host().pendingSteps(), 0u) << "with no acknowledgement the script runs out";

  InvalidateRect(w, nullptr, TRUE);
  seen().clear();
  ::testing::internal::CaptureStderr();
  MessageBox(HWND{}, "third", nullptr, MB_OK);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(seen().empty()) << "with no script the box closes at once";
}

TEST_F(HeadlessFixture, FileChooserAnswersInOrderThenCancels) {
  const HWND w = makeWindow();
  host().answerFileChooser("/data/tour.yox");
  host().answerFileChooser(std::nullopt);
  host().pressKey('A');
  char file[254] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = 72;
  ofn.hwndOwner = w;
  ofn.lpstrFilter = "*.yox\0*.yox\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = "";
  ofn.lpstrTitle = "Open...";
  EXPECT_TRUE(GetOpenFileName(&ofn));
  EXPECT_STREQ(file, "/data/tour.yox");
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(host().pendingSteps(), 1u) << "a chooser performs no script step";
  ASSERT_EQ(host().fileChooserRequests().size(), 3u);
  const FileChooserRequest& request = host().fileChooserRequests()[0];
  EXPECT_EQ(request.title, "Open...");
  using Filter = std::pair<std::string, std::string>;
  EXPECT_THAT(request.filters, ElementsAre(Filter{"*.yox", "*.yox"}));
  EXPECT_EQ(request.initialDir, "");
  EXPECT_EQ(request.maxPath, 254u);
  EXPECT_EQ(request.owner, core().hostWindowOf(w));
}

}  // namespace
}  // namespace platform::headless
