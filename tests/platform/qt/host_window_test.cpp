// The window of the desktop host: frame, title, icon, menu, close button,
// scroll bar, wheel and size changes, each as the core's messages.
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWheelEvent>

#include "platform/core.h"
#include "qt_fixture.h"

namespace platform::qt::test {
namespace {

using namespace win16;

class HostWindow : public QtHostTest {
 protected:
  // The scroll requests that reached the window procedure, as codes.
  std::vector<WPARAM> scrollCodes() const {
    std::vector<WPARAM> codes;
    for (const SeenMessage& m : seen) {
      if (m.message == WM_VSCROLL) codes.push_back(m.wParam);
    }
    return codes;
  }
};

TEST_F(HostWindow, FrameTitleIconAndCursorAreThoseAskedFor) {
  const HWND hwnd =
      makeWindow(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 40, 20, 300, 200);
  SetWindowText(hwnd, "The YOX-Viewer");
  HostWindowWidget& widget = widgetOf(hwnd);
  // The frame, decorations included, is where and as large as asked.
  EXPECT_EQ(widget.frameGeometry(), QRect(40, 20, 300, 200));
  EXPECT_TRUE(widget.isVisible());
  EXPECT_EQ(widget.windowTitle(), QStringLiteral("The YOX-Viewer"));
  const QPixmap icon = widget.windowIcon().pixmap(32, 32);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(widget.clientArea().cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(TEST_DESKTOP_ID));

  // The client area is what the frame leaves beside the scroll bar.
  RECT client{};
  GetClientRect(hwnd, &client);
  ASSERT_NE(widget.scrollBar(), nullptr);
  EXPECT_EQ(client.right, widget.width() - widget.scrollBar()->width());
  EXPECT_EQ(client.bottom, widget.height());
  EXPECT_EQ(widget.scrollBar()->focusPolicy(), Qt::NoFocus);
}

TEST_F(HostWindow, MenuShowsMnemonicsAndHintAndPostsCommands) {
  const HWND hwnd = makeWindow();
  attachFileMenu(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);

  auto* menuBar = widgetOf(hwnd).findChild<QMenuBar*>(QStringLiteral("yoxMenuBar"));
  ASSERT_NE(menuBar, nullptr);
  EXPECT_FALSE(menuBar->isNativeMenuBar());
  ASSERT_EQ(menuBar->actions().size(), 1);
  QAction* fileAction = menuBar->actions().front();
  EXPECT_EQ(fileAction->text(), QStringLiteral("&File"));
  ASSERT_NE(fileAction->menu(), nullptr);
  const QList<QAction*> items = fileAction->menu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("&Open"));
  // The hint is text, shown right-aligned by the menu; no key is bound.
  EXPECT_EQ(items[1]->text(), QStringLiteral("E&xit\tAlt+F4"));
  EXPECT_TRUE(items[1]->shortcut().isEmpty());
  // The bar takes its room from the client area.
  EXPECT_EQ(client.bottom, widgetOf(hwnd).height() - menuBar->height());

  drain();
  seen.clear();
  items[1]->trigger();
  const std::vector<MSG> taken = drain();
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front().message, WM_COMMAND);
  EXPECT_EQ(taken.front().wParam, 109);
}

TEST_F(HostWindow, AMenuBarTooNarrowForItsMenusShowsTheStylesExtensionButton) {
  const HWND hwnd =
      makeWindow(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 16, 24, 16, 240);
  attachFileMenu(hwnd);
  processQtEvents();
  auto* menuBar = widgetOf(hwnd).findChild<QMenuBar*>(QStringLiteral("yoxMenuBar"));
  ASSERT_NE(menuBar, nullptr);
  auto* extension =
      menuBar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
  ASSERT_NE(extension, nullptr);
  EXPECT_TRUE(extension->isVisible());
  // The icon that the style gives a bar asking with its options, as Qt's
  // own widgets other than the bar ask for it.
  QStyleOption option;
  option.initFrom(menuBar);
  const QIcon expected = menuBar->style()->standardIcon(
      QStyle::SP_ToolBarHorizontalExtensionButton, &option, menuBar);
  const QSize size = extension->iconSize();
  const QImage shown = extension->icon().pixmap(size).toImage();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown, expected.pixmap(size).toImage());
  EXPECT_FALSE(extension->grab().toImage().isNull());
}

TEST_F(HostWindow, CloseButtonPostsACloseRequestAndTheWindowStays) {
  const HWND hwnd = makeWindow();
  drain();
  seen.clear();
  // The program decides: like the viewer, it keeps the window.
  handler = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CLOSE) return 0;
    return std::nullopt;
  };
  widgetOf(hwnd).close();
  EXPECT_TRUE(seen.empty()) << "the request must wait in the queue";
  const std::vector<MSG> taken = drain();
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front().message, WM_SYSCOMMAND);
  EXPECT_EQ(taken.front().wParam, SC_CLOSE);
  const std::vector<UINT> numbers = seenNumbers();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), WM_CLOSE), numbers.end());
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(widgetOf(hwnd).isVisible());
}

TEST_F(HostWindow, ScrollBarActionsAreSentAndTheBarShowsTheResultingPosition) {
  struct Case {
    QAbstractSlider::SliderAction action;
    WPARAM code;
  };
  const Case cases[] = {
      {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
      {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
      {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
      {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
      {QAbstractSlider::SliderToMinimum, SB_TOP},
      {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
  };
  const HWND hwnd = makeWindow();
  SetScrollRange(hwnd, SB_VERT, 0, 50, TRUE);
  VerticalScrollBar* bar = widgetOf(hwnd).scrollBar();
  ASSERT_NE(bar, nullptr);
  // The window procedure, not Qt, decides where the position goes.
  handler = [](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_VSCROLL) return std::nullopt;
    SetScrollPos(h, SB_VERT, 33, TRUE);
    return -1;
  };
  for (const Case& c : cases) {
    SetScrollPos(hwnd, SB_VERT, 20, TRUE);
    seen.clear();
    bar->triggerAction(c.action);
    EXPECT_EQ(scrollCodes(), std::vector<WPARAM>{c.code}) << c.action;
    EXPECT_EQ(bar->value(), 33) << c.action;
    EXPECT_EQ(bar->sliderPosition(), 33) << c.action;
  }
  // A procedure that leaves the position alone leaves the thumb alone.
  handler = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return -1; };
  SetScrollPos(hwnd, SB_VERT, 20, TRUE);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), 20);
}

TEST_F(HostWindow, ThumbDragTracksThenPositionsThenEnds) {
  const HWND hwnd = makeWindow();
  SetScrollRange(hwnd, SB_VERT, 0, 50, TRUE);
  VerticalScrollBar* bar = widgetOf(hwnd).scrollBar();
  ASSERT_NE(bar, nullptr);
  handler = [](HWND h, UINT message, WPARAM code,
               LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_VSCROLL) return std::nullopt;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
      SetScrollPos(h, SB_VERT, static_cast<INT>(LOWORD(static_cast<DWORD>(lParam))),
                   TRUE);
    }
    return -1;
  };
  seen.clear();
  bar->setSliderDown(true);
  bar->setSliderPosition(12);
  bar->setSliderPosition(17);
  bar->setSliderDown(false);
  ASSERT_EQ(scrollCodes(),
            (std::vector<WPARAM>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION}));
  EXPECT_EQ(LOWORD(static_cast<DWORD>(seen[0].lParam)), 12);
  EXPECT_EQ(LOWORD(static_cast<DWORD>(seen[2].lParam)), 17);
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 17);
  EXPECT_EQ(bar->value(), 17);

  // A click on the lower arrow: one line, and the end of the action when
  // the button comes up.
  seen.clear();
  const QPointF arrow(bar->width() / 2.0, bar->height() - 3.0);
  QMouseEvent down(QEvent::MouseButtonPress, arrow, bar->mapToGlobal(arrow),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent up(QEvent::MouseButtonRelease, arrow, bar->mapToGlobal(arrow),
                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &down);
  QCoreApplication::sendEvent(bar, &up);
  EXPECT_EQ(scrollCodes(), (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(HostWindow, WheelNotchesScrollByWholeLines) {
  const HWND hwnd = makeWindow();
  SetScrollRange(hwnd, SB_VERT, 0, 500, TRUE);
  HostWindowWidget& widget = widgetOf(hwnd);
  const int lines = QApplication::wheelScrollLines();
  struct Case {
    QWidget* target;
    std::vector<int> deltas;
    WPARAM code;
    int steps;
  };
  const Case cases[] = {
      {&widget.clientArea(), {-120}, SB_LINEDOWN, lines},
      {&widget.clientArea(), {120}, SB_LINEUP, lines},
      {&widget.clientArea(), {240}, SB_LINEUP, 2 * lines},
      // Half notches of a fine wheel add up to one.
      {&widget.clientArea(), {-60, -60}, SB_LINEDOWN, lines},
      {widget.scrollBar(), {-120}, SB_LINEDOWN, lines},
      {&widget.clientArea(), {-60}, SB_LINEDOWN, 0},
  };
  for (const Case& c : cases) {
    seen.clear();
    for (int delta : c.deltas) {
      const QPointF at(5, 5);
      QWheelEvent wheel(at, c.target->mapToGlobal(at), QPoint(), QPoint(0, delta),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(c.target, &wheel);
    }
    EXPECT_EQ(scrollCodes(),
              std::vector<WPARAM>(static_cast<std::size_t>(c.steps), c.code));
  }
}

TEST_F(HostWindow, HiddenScrollBarWidensTheClientAreaAndRedrawsIt) {
  const HWND hwnd = makeWindow();
  drain();
  HostWindowWidget& widget = widgetOf(hwnd);
  RECT before{};
  GetClientRect(hwnd, &before);
  SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
  RECT hidden{};
  GetClientRect(hwnd, &hidden);
  EXPECT_FALSE(widget.scrollBar()->isVisible());
  EXPECT_EQ(hidden.right, widget.width());
  EXPECT_GT(hidden.right, before.right);
  EXPECT_EQ(widget.surface().logicalSize(), QSize(hidden.right, hidden.bottom));
  // The new width reaches the program as a whole new client area.
  seen.clear();
  drain();
  const std::vector<UINT> numbers = seenNumbers();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), WM_PAINT), numbers.end());

  SetScrollRange(hwnd, SB_VERT, 0, 10, TRUE);
  RECT shown{};
  GetClientRect(hwnd, &shown);
  EXPECT_TRUE(widget.scrollBar()->isVisible());
  EXPECT_EQ(shown.right, before.right);
}

TEST_F(HostWindow, ResizingReplacesTheSurfaceAndRedrawsEverything) {
  const HWND hwnd = makeWindow();
  drain();
  HostWindowWidget& widget = widgetOf(hwnd);
  seen.clear();
  widget.resize(400, 300);
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_EQ(client.right, 400 - widget.scrollBar()->width());
  EXPECT_EQ(widget.surface().logicalSize(), QSize(client.right, client.bottom));
  PAINTSTRUCT ps{};
  handler = [&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  };
  drain();
  const std::vector<UINT> numbers = seenNumbers();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), WM_SIZE), numbers.end());
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), WM_PAINT), numbers.end());
  EXPECT_EQ(ps.rcPaint.right, client.right);
  EXPECT_EQ(ps.rcPaint.bottom, client.bottom);
}

TEST_F(HostWindow, ASizeChangedDuringACallReachesTheProgramBeforeItsNextPaint) {
  // Giving the window its menu bar takes height from the client area while
  // the program is inside SetMenu; the program hears of it as its message
  // loop next asks for a message, so that the first page is painted once,
  // at the size it is shown at.
  const HWND hwnd = makeWindow();
  attachFileMenu(hwnd);
  seen.clear();
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
  EXPECT_EQ(msg.message, WM_PAINT);
  std::vector<UINT> numbers = seenNumbers();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), WM_SIZE), numbers.end());
  DispatchMessage(&msg);
  seen.clear();
  drain();
  numbers = seenNumbers();
  EXPECT_EQ(std::find(numbers.begin(), numbers.end(), WM_PAINT), numbers.end())
      << "painted again";
}

TEST_F(HostWindow, SystemColoursComeFromThePalette) {
  const QPalette saved = QGuiApplication::palette();
  QPalette palette = saved;
  palette.setColor(QPalette::Base, QColor(0x10, 0x20, 0x30));
  palette.setColor(QPalette::Text, QColor(0x40, 0x50, 0x60));
  QGuiApplication::setPalette(palette);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0x40, 0x50, 0x60));
  QGuiApplication::setPalette(saved);
}

}  // namespace
}  // namespace platform::qt::test
