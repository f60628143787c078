// A top-level window of the desktop host: the menu bar built from the
// core's menu data, the client area that shows the window's surface, and the
// vertical scroll bar at its right. Everything the user does to it goes to
// the host as input; the host decides what the core makes of it.
#pragma once

#include <QIcon>
#include <QMenuBar>
#include <QScrollBar>
#include <QWidget>
#include <optional>

#include "platform/host.h"
#include "platform/qt/qt_host.h"
#include "platform/qt/surface.h"
#include "platform/qt/window_input.h"

class QHBoxLayout;
class QVBoxLayout;

namespace platform::qt {

class HostWindowWidget;

// The property that names a top-level widget's host window (its id).
inline constexpr const char* HOST_WINDOW_PROPERTY = "yoxHostWindow";

// Copies the surface to the screen and passes keys, the wheel and size
// changes to its window. Keys that Qt would use to move the focus (Tab)
// are keys like any other here.
class ClientArea final : public QWidget {
 public:
  explicit ClientArea(HostWindowWidget& owner);
  HostWindowWidget& window() const { return owner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  HostWindowWidget& owner_;
};

// The window's vertical scroll bar. It never takes the keyboard focus, so
// that every key reaches the client area. The end of a mouse action is
// reported after the action itself.
class VerticalScrollBar final : public QScrollBar {
 public:
  explicit VerticalScrollBar(HostWindowWidget& owner);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  HostWindowWidget& owner_;
  bool pressed_ = false;
};

struct HostWindowSetup {
  HostWindow id;
  WindowSpec spec;
  // Fixed client size (drawing off screen); the widgets then do not size
  // the surface.
  std::optional<ClientSize> fixedClientSize;
  Pixels pixels = Pixels::Kept;
  // The program's icon, for a window whose class has one.
  QIcon icon;
};

class HostWindowWidget final : public QWidget {
 public:
  HostWindowWidget(const HostWindowSetup& setup, WindowInput& input);
  ~HostWindowWidget() override;

  HostWindow id() const { return id_; }
  Surface& surface() { return surface_; }
  ClientSize clientSize() const;
  ClientArea& clientArea() { return *client_; }
  VerticalScrollBar* scrollBar() { return bar_; }

  void setMenuData(const MenuData& menu);
  void setScrollState(const ScrollBarState& state);
  // Places the outer frame where the window was asked to be, once the
  // window manager's decorations are known (none without one).
  void placeFrame();

  // A paint of `rect` (client coordinates) is complete.
  void paintPresented(const QRect& rect);
  // Whether the paints gather the page's text for screen readers; switched
  // on, the page is painted again.
  void setPageTextWanted(bool wanted);
  // The document that the window shows, by its path; empty for none.
  void setDocumentName(const QString& path);
  const QString& documentName() const { return documentName_; }

  // From the client area and the scroll bar.
  void paintClient(QPaintEvent* event);
  void clientResized();
  void keyPressed(QKeyEvent* event);
  void wheelTurned(QWheelEvent* event);
  void scrollBarAction(int action);
  void thumbReleased();
  void scrollEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void resetSurface();
  void sendScroll(win16::WPARAM code, std::int16_t pos);

  HostWindow id_;
  WindowInput& input_;
  WindowSpec spec_;
  std::optional<ClientSize> fixedClientSize_;
  Pixels pixels_;
  QColor background_;
  Surface surface_;
  QVBoxLayout* layout_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  ClientArea* client_ = nullptr;
  VerticalScrollBar* bar_ = nullptr;
  ScrollBarState scrollState_;
  // The bar's position when the page was last presented.
  int presentedPos_ = 0;
  QString documentName_;
  bool inScrollAction_ = false;
  bool framePlaced_ = false;
  int wheelRemainder_ = 0;
};

}  // namespace platform::qt
