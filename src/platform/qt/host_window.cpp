#include "platform/qt/host_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/messages.h"
#include "platform/qt/accessible_page.h"
#include "platform/qt/key_mapping.h"
#include "platform/qt/windows_1252.h"
#include "platform/user.h"

namespace platform::qt {

namespace {

// One notch of a mouse wheel, in Qt's eighths of a degree.
constexpr int WHEEL_NOTCH = 120;
// A fling of the wheel is still a bounded number of line steps.
constexpr int MAX_WHEEL_LINES = 1000;

std::int16_t toInt16(int v) {
  return static_cast<std::int16_t>(
      std::clamp<int>(v, std::numeric_limits<std::int16_t>::min(),
                      std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

// ClientArea

ClientArea::ClientArea(HostWindowWidget& owner) : QWidget(&owner), owner_(owner) {
  setObjectName(QStringLiteral("yoxClientArea"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(0, 0);
  installPageAccessibility();
}

void ClientArea::paintEvent(QPaintEvent* event) { owner_.paintClient(event); }

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  owner_.clientResized();
}

void ClientArea::keyPressEvent(QKeyEvent* event) { owner_.keyPressed(event); }

void ClientArea::wheelEvent(QWheelEvent* event) { owner_.wheelTurned(event); }

bool ClientArea::focusNextPrevChild(bool next) {
  (void)next;
  return false;
}

// VerticalScrollBar

VerticalScrollBar::VerticalScrollBar(HostWindowWidget& owner)
    : QScrollBar(Qt::Vertical, &owner), owner_(owner) {
  setObjectName(QStringLiteral("yoxScrollBar"));
  setAccessibleName(QStringLiteral("Document position"));
  setFocusPolicy(Qt::NoFocus);
  // The original bar offered no menu of its own; Qt's would move the thumb
  // behind the window procedure's back.
  setContextMenuPolicy(Qt::NoContextMenu);
  setSingleStep(1);
  setPageStep(10);
  connect(this, &QAbstractSlider::actionTriggered, this,
          [this](int action) { owner_.scrollBarAction(action); });
  connect(this, &QAbstractSlider::sliderReleased, this,
          [this] { owner_.thumbReleased(); });
}

void VerticalScrollBar::mousePressEvent(QMouseEvent* event) {
  // The buttons that scroll; the others do nothing that could end.
  if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
    pressed_ = true;
  }
  QScrollBar::mousePressEvent(event);
}

void VerticalScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  QScrollBar::mouseReleaseEvent(event);
  if (pressed_ && event->buttons() == Qt::NoButton) {
    pressed_ = false;
    owner_.scrollEnded();
  }
}

void VerticalScrollBar::wheelEvent(QWheelEvent* event) { owner_.wheelTurned(event); }

// HostWindowWidget

HostWindowWidget::HostWindowWidget(const HostWindowSetup& setup, WindowInput& input)
    : QWidget(nullptr),
      id_(setup.id),
      input_(input),
      spec_(setup.spec),
      fixedClientSize_(setup.fixedClientSize),
      pixels_(setup.pixels),
      background_(colorOf(setup.spec.background)) {
  setObjectName(QStringLiteral("yoxWindow"));
  setProperty(HOST_WINDOW_PROPERTY, QVariant::fromValue(id_.id));
  setWindowTitle(decodeWindows1252(spec_.title));
  if (spec_.hasIcon) setWindowIcon(setup.icon);

  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // The outer size is what the window was made with, however small.
  layout_->setSizeConstraint(QLayout::SetNoConstraint);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  layout_->addLayout(row, 1);
  client_ = new ClientArea(*this);
  row->addWidget(client_, 1);
  if (spec_.style & win16::WS_VSCROLL) {
    bar_ = new VerticalScrollBar(*this);
    row->addWidget(bar_);
    scrollState_ = ScrollBarState{0, 100, 0};
    bar_->setRange(scrollState_.minPos, scrollState_.maxPos);
  }
  setFocusProxy(client_);
  client_->setFocus();

  // A position given to a window that is not shown yet is that of its
  // frame; the size is that of the inside until the frame is known.
  move(spec_.x, spec_.y);
  resize(std::max<int>(1, spec_.width), std::max<int>(1, spec_.height));
  layout_->activate();
  resetSurface();
  surface_.text().setGathering(readersListening());
}

HostWindowWidget::~HostWindowWidget() = default;

ClientSize HostWindowWidget::clientSize() const {
  if (fixedClientSize_) return *fixedClientSize_;
  return ClientSize{toInt16(client_->width()), toInt16(client_->height())};
}

void HostWindowWidget::resetSurface() {
  const QSize logical = fixedClientSize_
                            ? QSize(fixedClientSize_->width, fixedClientSize_->height)
                            : client_->size();
  const qreal ratio = fixedClientSize_ ? 1.0 : client_->devicePixelRatioF();
  if (pixels_ == Pixels::None) {
    surface_.resetWithoutPixels(logical);
    return;
  }
  // A window that could show nothing of what is drawn is no window: the
  // host ends the program with a message instead of painting nothing.
  if (!surface_.reset(logical, ratio, background_)) {
    input_.surfaceLost(id_, Surface::pixelSizeOf(logical, ratio));
  }
}

void HostWindowWidget::setMenuData(const MenuData& menu) {
  if (menuBar_) {
    layout_->setMenuBar(nullptr);
    menuBar_->hide();
    // The old bar may be the one whose action is running now.
    menuBar_->deleteLater();
    menuBar_ = nullptr;
  }
  if (!menu.empty()) {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("yoxMenuBar"));
    // Always in the window, never moved to a desktop's global menu: the
    // client area's size depends on it.
    menuBar_->setNativeMenuBar(false);
    auto addItems = [this](auto& self, auto* target,
                           const std::vector<MenuItemData>& items) -> void {
      for (const MenuItemData& item : items) {
        const QString text = decodeWindows1252(item.text);
        if (item.isPopup) {
          QMenu* popup = target->addMenu(text);
          self(self, popup, item.popup);
        } else if (item.text.empty() && item.id == 0) {
          target->addSeparator();
        } else {
          QAction* action = target->addAction(text);
          const std::uint16_t command = item.id;
          connect(action, &QAction::triggered, this,
                  [this, command] { input_.menuCommand(id_, command); });
        }
      }
    };
    addItems(addItems, menuBar_, menu);
    layout_->setMenuBar(menuBar_);
    if (isVisible()) menuBar_->show();
  }
  layout_->activate();
}

void HostWindowWidget::setScrollState(const ScrollBarState& state) {
  scrollState_ = state;
  if (!bar_) return;
  bar_->setRange(state.minPos, state.maxPos);
  // During an action of the bar itself the position is put in place when
  // the action ends (see scrollBarAction).
  if (!inScrollAction_) bar_->setValue(state.pos);
  if (bar_->isVisibleTo(this) != state.visible()) {
    bar_->setVisible(state.visible());
    layout_->activate();
  }
}

void HostWindowWidget::placeFrame() {
  if (framePlaced_ || !isVisible()) return;
  const QRect frame = frameGeometry();
  const QRect inner = geometry();
  const int extraWidth = frame.width() - inner.width();
  const int extraHeight = frame.height() - inner.height();
  if (extraWidth == 0 && extraHeight == 0) return;
  framePlaced_ = true;
  resize(std::max(1, spec_.width - extraWidth), std::max(1, spec_.height - extraHeight));
  move(spec_.x, spec_.y);
}

void HostWindowWidget::paintClient(QPaintEvent* event) {
  if (!fixedClientSize_ && surface_.devicePixelRatio() != client_->devicePixelRatioF()) {
    // Moved to a screen of another density: a new surface and a full
    // redraw, asked for once this paint is over.
    QMetaObject::invokeMethod(
        this, [this] { clientResized(); }, Qt::QueuedConnection);
  }
  QPainter painter(client_);
  const QImage& image = surface_.image();
  const QRect drawn(QPoint(0, 0), surface_.logicalSize());
  if (!drawn.contains(event->rect())) painter.fillRect(event->rect(), background_);
  painter.drawImage(QPoint(0, 0), image);
}

void HostWindowWidget::paintPresented(const QRect& rect) {
  PageText& text = surface_.text();
  // A move of one line down, as Down and the bar's lower arrow make it.
  const PageText::Move move = scrollState_.pos == presentedPos_ + 1
                                  ? PageText::Move::LINE_DOWN
                                  : PageText::Move::OTHER;
  presentedPos_ = scrollState_.pos;
  if (text.gathering() || !text.text().isEmpty()) {
    const PageText::Change change = text.present(rect, surface_.logicalSize(), move);
    notifyPageChanged(client_, change, text.previousText(), text.text());
  }
  client_->update(rect);
}

void HostWindowWidget::setPageTextWanted(bool wanted) {
  if (surface_.text().gathering() == wanted) return;
  surface_.text().setGathering(wanted);
  if (wanted) input_.repaintRequested(id_);
}

void HostWindowWidget::setDocumentName(const QString& path) {
  if (documentName_ == path) return;
  documentName_ = path;
  notifyDocumentNamed(client_);
}

void HostWindowWidget::clientResized() {
  if (fixedClientSize_) return;
  const qreal ratio = client_->devicePixelRatioF();
  if (client_->size() == surface_.logicalSize() && ratio == surface_.devicePixelRatio())
    return;
  resetSurface();
  input_.clientResized(id_);
}

void HostWindowWidget::keyPressed(QKeyEvent* event) {
  const auto virtualKey = virtualKeyOf(event->key());
  if (!virtualKey) {
    event->ignore();
    return;
  }
  event->accept();
  const AltKey alt =
      event->modifiers().testFlag(Qt::AltModifier) ? AltKey::Down : AltKey::Up;
  input_.keyPressed(id_, *virtualKey, alt);
  // F10 opens the menu bar, as Alt does (which Qt's menu bar handles).
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier && menuBar_ &&
      !menuBar_->actions().isEmpty()) {
    menuBar_->setActiveAction(menuBar_->actions().front());
  }
}

void HostWindowWidget::wheelTurned(QWheelEvent* event) {
  event->accept();
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / WHEEL_NOTCH;
  if (notches == 0) return;
  wheelRemainder_ -= notches * WHEEL_NOTCH;
  const int lines =
      std::min(MAX_WHEEL_LINES, std::abs(notches) * QApplication::wheelScrollLines());
  // Turning the wheel away from the user moves the text down, as the
  // upper arrow of the bar does.
  const win16::WPARAM code = notches > 0 ? win16::SB_LINEUP : win16::SB_LINEDOWN;
  for (int i = 0; i < lines; ++i) sendScroll(code, 0);
}

void HostWindowWidget::scrollBarAction(int action) {
  if (!bar_) return;
  inScrollAction_ = true;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      sendScroll(win16::SB_LINEDOWN, 0);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      sendScroll(win16::SB_LINEUP, 0);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      sendScroll(win16::SB_PAGEDOWN, 0);
      break;
    case QAbstractSlider::SliderPageStepSub:
      sendScroll(win16::SB_PAGEUP, 0);
      break;
    case QAbstractSlider::SliderToMinimum:
      sendScroll(win16::SB_TOP, 0);
      break;
    case QAbstractSlider::SliderToMaximum:
      sendScroll(win16::SB_BOTTOM, 0);
      break;
    case QAbstractSlider::SliderMove:
      if (bar_->isSliderDown()) {
        sendScroll(win16::SB_THUMBTRACK, toInt16(bar_->sliderPosition()));
      } else {
        // A move the user did not drag (Qt's own wheel handling): whole
        // line steps by the distance Qt moved.
        const int delta = bar_->sliderPosition() - scrollState_.pos;
        const win16::WPARAM code = delta < 0 ? win16::SB_LINEUP : win16::SB_LINEDOWN;
        for (int i = 0; i < std::min(std::abs(delta), MAX_WHEEL_LINES); ++i)
          sendScroll(code, 0);
      }
      break;
    default:
      break;
  }
  inScrollAction_ = false;
  // The bar shows what the window procedure made of the action.
  if (bar_) bar_->setSliderPosition(scrollState_.pos);
}

void HostWindowWidget::thumbReleased() {
  if (!bar_) return;
  sendScroll(win16::SB_THUMBPOSITION, toInt16(bar_->sliderPosition()));
  if (bar_) bar_->setValue(scrollState_.pos);
}

void HostWindowWidget::scrollEnded() { sendScroll(win16::SB_ENDSCROLL, 0); }

void HostWindowWidget::sendScroll(win16::WPARAM code, std::int16_t pos) {
  input_.scrollAction(id_, code, pos);
}

void HostWindowWidget::closeEvent(QCloseEvent* event) {
  // Closing is the window procedure's decision: the request goes into the
  // queue and the window stays until the program destroys it.
  event->ignore();
  input_.closeRequested(id_);
}

void HostWindowWidget::keyPressEvent(QKeyEvent* event) { keyPressed(event); }

bool HostWindowWidget::event(QEvent* event) {
  const bool result = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
      placeFrame();
      break;
    default:
      break;
  }
  return result;
}

}  // namespace platform::qt
