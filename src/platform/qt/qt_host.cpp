#include "platform/qt/qt_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/core.h"
#include "platform/qt/display_probe.h"
#include "platform/qt/file_chooser.h"
#include "platform/qt/font_table.h"
#include "platform/qt/fontconfig_warm_up.h"
#include "platform/qt/foreign_destroy_watch.h"
#include "platform/qt/host_window.h"
#include "platform/qt/lazy_icon_style.h"
#include "platform/qt/message_box.h"
#include "platform/qt/metric_fonts.h"
#include "platform/qt/program_icon.h"
#include "platform/qt/system_colors.h"
#include "platform/qt/window_input.h"
#include "platform/qt/windows_1252.h"
#include "platform/user.h"

namespace platform::qt {

namespace {

// Set by the exit handler below once the process has begun to end through
// exit(): from then on the toolkit's own static objects are being
// destroyed, the newest first.
std::atomic<bool> processEnding{false};

void noteProcessEnding() { processEnding = true; }

// Counts how deep the program is in something for as long as it lives.
class DepthScope {
 public:
  explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  int& depth_;
};

class QtHost final : public Host, private WindowInput {
 public:
  QtHost(std::unique_ptr<FontconfigWarmUp> warmUp,
         std::unique_ptr<QApplication> ownApplication, const QtHostOptions& options);
  ~QtHost() override;

  HostFont createFont(const LOGFONT& lf) override {
    fontconfigReady();
    return fonts_->create(lf);
  }
  void deleteFont(HostFont font) override { fonts_->remove(font); }
  TextExtent measureText(HostFont font, std::span<const std::uint8_t> bytes) override;

  void drawText(HostWindow window, const TextDraw& text) override;
  void drawLine(HostWindow window, const LineDraw& line) override;
  void fillRect(HostWindow window, const RECT& rect, COLORREF color) override;
  void present(HostWindow window, const RECT& rect) override;

  ClientSize screenSize() override;
  HostWindow createWindow(const WindowSpec& spec) override;
  void destroyWindow(HostWindow window) override;
  void setTitle(HostWindow window, const std::string& title) override;
  void setDocumentName(HostWindow window, const std::string& name) override;
  void setMenu(HostWindow window, const MenuData& menu) override;
  void setScrollBar(HostWindow window, const ScrollBarState& state) override;
  ClientSize clientSize(HostWindow window) override;
  std::optional<win16::POINT> clientOrigin(HostWindow window) override;
  COLORREF sysColor(int index) override;

  void waitForInput() override;
  void deliverHeldInput() override { flushDeferredResizes(); }

  std::optional<std::string> chooseFile(const FileChooserRequest& request) override;
  void messageBox(HostWindow owner, const std::string& text, const std::string& caption,
                  std::uint16_t style) override;

  [[noreturn]] void exitProcess(int status) override;

 private:
  // WindowInput: what the windows report, turned into the core's messages.
  void keyPressed(HostWindow window, win16::WPARAM virtualKey, AltKey alt) override;
  void menuCommand(HostWindow window, std::uint16_t id) override;
  void closeRequested(HostWindow window) override;
  void scrollAction(HostWindow window, win16::WPARAM code, std::int16_t pos) override;
  void clientResized(HostWindow window) override;
  [[noreturn]] void surfaceLost(HostWindow window, QSize pixels) override;
  void repaintRequested(HostWindow window) override;

  HostWindowWidget* find(HostWindow window) const;
  // Before anything that makes Qt ask fontconfig for fonts.
  void fontconfigReady() {
    if (warmUp_) warmUp_->wait();
  }
  // Runs a call into the core that the user's input started, and lets a
  // modal dialog that is running serve what it left pending.
  template <typename Call>
  void feedCore(HostWindow window, Call call);
  void schedulePump();
  void runPump();
  void flushDeferredResizes();
  void nativeWindowDestroyed(quintptr nativeId);
  void tearDown();
  void leaveToProcessEnd();

  std::unique_ptr<FontconfigWarmUp> warmUp_;
  std::unique_ptr<QApplication> ownApplication_;
  QtHostOptions options_;
  QIcon icon_;
  std::unique_ptr<QObject> context_;
  std::unique_ptr<ForeignDestroyWatch> destroyWatch_;
  // Apart from the host, so that an end of the process that the host did
  // not make can leave it to the system (see tearDown).
  std::unique_ptr<FontTable> fonts_ = std::make_unique<FontTable>();
  std::map<std::uint32_t, QPointer<HostWindowWidget>> windows_;
  std::uint32_t nextWindow_ = 0;

  // Inside a call from Qt's event handling into the core.
  int inputDepth_ = 0;
  // Inside a call from the core that reshapes a window (menu, scroll bar):
  // the size changes it causes are reported once the call is over.
  int reshapeDepth_ = 0;
  int modalDepth_ = 0;
  bool pumpScheduled_ = false;
  std::set<std::uint32_t> deferredResizes_;
  bool tornDown_ = false;
};

QtHost::QtHost(std::unique_ptr<FontconfigWarmUp> warmUp,
               std::unique_ptr<QApplication> ownApplication, const QtHostOptions& options)
    : warmUp_(std::move(warmUp)),
      ownApplication_(std::move(ownApplication)),
      options_(options),
      icon_(programIcon(options_.iconImage)),
      context_(std::make_unique<QObject>()) {
  if (!options_.desktopId.empty()) {
    QGuiApplication::setDesktopFileName(QString::fromStdString(options_.desktopId));
  }
  QGuiApplication::setQuitOnLastWindowClosed(false);
  if (dynamic_cast<LazyIconStyle*>(QApplication::style()) == nullptr) {
    QApplication::setStyle(new LazyIconStyle(QApplication::style()));
  }
  if (!options_.offscreen && !icon_.isNull()) QGuiApplication::setWindowIcon(icon_);
  if (options_.metricFonts == MetricFonts::Ensure) {
    fontconfigReady();
    ensureMetricFonts();
  }
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    destroyWatch_ = std::make_unique<ForeignDestroyWatch>(
        [this](quintptr nativeId) { nativeWindowDestroyed(nativeId); });
    qApp->installNativeEventFilter(destroyWatch_.get());
  }
#ifndef QT_NO_SESSIONMANAGER
  // The end of the desktop session asks every window whether it may end.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, context_.get(),
                   [this](QSessionManager& manager) {
                     bool agreed = true;
                     {
                       DepthScope input(inputDepth_);
                       agreed = core().queryEndSession();
                     }
                     if (!agreed) manager.cancel();
                   });
#endif
}

QtHost::~QtHost() { tearDown(); }

void QtHost::tearDown() {
  if (tornDown_) return;
  tornDown_ = true;
  fontconfigReady();
  if (processEnding) {
    leaveToProcessEnd();
    return;
  }
  if (destroyWatch_ && QCoreApplication::instance() != nullptr) {
    qApp->removeNativeEventFilter(destroyWatch_.get());
  }
  destroyWatch_.reset();
  if (QCoreApplication::instance() != nullptr) {
    for (auto& [id, widget] : windows_) delete widget.data();
  }
  windows_.clear();
  fonts_->clear();
  context_.reset();
  ownApplication_.reset();
}

void QtHost::leaveToProcessEnd() {
  // The process is ending through an exit() that the host did not make:
  // Qt's platform calls it from inside its own event handling when the
  // connection to the display breaks. The toolkit's static objects made
  // after the application (the font engines' per-thread data among them)
  // are gone already, and Qt's frames still run below: freeing a font, a
  // window or the application now would reach into what is gone. They are
  // left to the end of the process, as objects on main's stack would be.
  (void)destroyWatch_.release();
  (void)fonts_.release();
  (void)context_.release();
  (void)ownApplication_.release();
}

HostWindowWidget* QtHost::find(HostWindow window) const {
  const auto it = windows_.find(window.id);
  return it == windows_.end() ? nullptr : it->second.data();
}

TextExtent QtHost::measureText(HostFont font, std::span<const std::uint8_t> bytes) {
  return fonts_->measure(font, bytes);
}

void QtHost::drawText(HostWindow window, const TextDraw& text) {
  HostWindowWidget* widget = find(window);
  HostFontObject* font = fonts_->find(text.font);
  if (!widget || !font) return;
  Surface& surface = widget->surface();
  surface.drawText(*font, text);
  // Gathered here rather than in the surface's drawing, whose loop over the
  // glyphs runs a tenth slower with a call beside it, even one that returns.
  if (surface.text().gathering())
    surface.text().addRun(text, *font, surface.logicalSize());
}

void QtHost::drawLine(HostWindow window, const LineDraw& line) {
  if (HostWindowWidget* widget = find(window)) widget->surface().drawLine(line);
}

void QtHost::fillRect(HostWindow window, const RECT& rect, COLORREF color) {
  if (HostWindowWidget* widget = find(window)) widget->surface().fillRect(rect, color);
}

void QtHost::present(HostWindow window, const RECT& rect) {
  HostWindowWidget* widget = find(window);
  if (!widget) return;
  widget->surface().finish();
  widget->paintPresented(
      QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

ClientSize QtHost::screenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return ClientSize{640, 480};
  const QRect g = screen->geometry();
  auto clamp16 = [](int v) { return static_cast<std::int16_t>(std::clamp(v, 0, 32767)); };
  return ClientSize{clamp16(g.width()), clamp16(g.height())};
}

HostWindow QtHost::createWindow(const WindowSpec& spec) {
  DepthScope reshape(reshapeDepth_);
  do {
    ++nextWindow_;
  } while (nextWindow_ == 0 || windows_.contains(nextWindow_));
  const HostWindow id{nextWindow_};
  auto* widget =
      new HostWindowWidget(HostWindowSetup{.id = id,
                                           .spec = spec,
                                           .fixedClientSize = options_.clientSize,
                                           .pixels = options_.pixels,
                                           .icon = icon_},
                           *this);
  windows_.emplace(id.id, widget);
  // Drawing off screen to a fixed size shows nothing at all.
  if ((spec.style & win16::WS_VISIBLE) && !options_.clientSize) {
    widget->show();
    // Without a window manager nobody gives the window the keyboard; it asks
    // for it, so that its keys (Alt+F) work at once. A window manager takes
    // this as the request of a window shown for the first time.
    widget->activateWindow();
    widget->clientArea().setFocus();
  }
  deferredResizes_.erase(id.id);
  return id;
}

void QtHost::destroyWindow(HostWindow window) {
  const auto it = windows_.find(window.id);
  if (it == windows_.end()) return;
  QPointer<HostWindowWidget> widget = it->second;
  windows_.erase(it);
  deferredResizes_.erase(window.id);
  if (!widget) return;
  if (inputDepth_ > 0) {
    // One of the window's own event handlers may be running below us.
    widget->hide();
    widget->deleteLater();
  } else {
    delete widget.data();
  }
}

void QtHost::setTitle(HostWindow window, const std::string& title) {
  if (HostWindowWidget* widget = find(window)) {
    widget->setWindowTitle(decodeWindows1252(title));
  }
}

void QtHost::setDocumentName(HostWindow window, const std::string& name) {
  // A path is bytes in the file system's encoding.
  if (HostWindowWidget* widget = find(window)) {
    widget->setDocumentName(QFile::decodeName(QByteArray::fromStdString(name)));
  }
}

void QtHost::setMenu(HostWindow window, const MenuData& menu) {
  // A menu bar is the first text of a window: its height is that of
  // Qt's menu font.
  fontconfigReady();
  DepthScope reshape(reshapeDepth_);
  if (HostWindowWidget* widget = find(window)) widget->setMenuData(menu);
}

void QtHost::setScrollBar(HostWindow window, const ScrollBarState& state) {
  DepthScope reshape(reshapeDepth_);
  if (HostWindowWidget* widget = find(window)) widget->setScrollState(state);
}

ClientSize QtHost::clientSize(HostWindow window) {
  if (HostWindowWidget* widget = find(window)) return widget->clientSize();
  return options_.clientSize.value_or(ClientSize{});
}

std::optional<win16::POINT> QtHost::clientOrigin(HostWindow window) {
  HostWindowWidget* widget = find(window);
  if (!widget) return std::nullopt;
  const QPoint origin = widget->clientArea().mapToGlobal(QPoint(0, 0));
  auto clamp16 = [](int v) {
    return static_cast<win16::INT>(std::clamp(v, -32768, 32767));
  };
  return win16::POINT{clamp16(origin.x()), clamp16(origin.y())};
}

COLORREF QtHost::sysColor(int index) {
  return systemColor(QGuiApplication::palette(), index);
}

void QtHost::waitForInput() {
  // Windows destroyed from inside an event handler go now, at the top.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  flushDeferredResizes();
  while (!core().hasPendingWork()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents |
                                    QEventLoop::WaitForMoreEvents);
    flushDeferredResizes();
  }
}

std::optional<std::string> QtHost::chooseFile(const FileChooserRequest& request) {
  fontconfigReady();
  DepthScope modal(modalDepth_);
  schedulePump();
  return runFileChooser(find(request.owner), request);
}

void QtHost::messageBox(HostWindow owner, const std::string& text,
                        const std::string& caption, std::uint16_t style) {
  const bool toConsole =
      options_.messageBoxes == MessageBoxOutput::StandardError ||
      (options_.messageBoxes == MessageBoxOutput::Automatic && options_.offscreen);
  if (toConsole) {
    std::cerr << text << '\n' << std::flush;
    return;
  }
  fontconfigReady();
  DepthScope modal(modalDepth_);
  schedulePump();
  runMessageBox(find(owner), text, caption, style);
}

void QtHost::exitProcess(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  if (inputDepth_ > 0 || modalDepth_ > 0) {
    // Ended from inside Qt's own event handling (an error reported while a
    // dialog ran): nothing of Qt may be torn down under its running frames.
    std::_Exit(status);
  }
  tearDown();
  std::exit(status);
}

template <typename Call>
void QtHost::feedCore(HostWindow window, Call call) {
  const win16::HWND hwnd = core().windowOf(window);
  if (!hwnd) return;
  {
    DepthScope input(inputDepth_);
    call(hwnd);
  }
  if (modalDepth_ > 0) schedulePump();
}

void QtHost::keyPressed(HostWindow window, win16::WPARAM virtualKey, AltKey alt) {
  feedCore(window, [&](win16::HWND hwnd) {
    core().postKey(hwnd, virtualKey, alt == AltKey::Down);
  });
}

void QtHost::menuCommand(HostWindow window, std::uint16_t id) {
  feedCore(window, [&](win16::HWND hwnd) { core().postMenuCommand(hwnd, id); });
}

void QtHost::closeRequested(HostWindow window) {
  feedCore(window, [&](win16::HWND hwnd) { core().postCloseRequest(hwnd); });
}

void QtHost::scrollAction(HostWindow window, win16::WPARAM code, std::int16_t pos) {
  feedCore(window, [&](win16::HWND hwnd) { core().scrollAction(hwnd, code, pos); });
}

void QtHost::clientResized(HostWindow window) {
  if (reshapeDepth_ > 0) {
    // The core is in the middle of a call to the host; it hears of the new
    // size as soon as that call is over.
    deferredResizes_.insert(window.id);
    QMetaObject::invokeMethod(
        context_.get(), [this] { flushDeferredResizes(); }, Qt::QueuedConnection);
    return;
  }
  feedCore(window, [&](win16::HWND hwnd) { core().clientResized(hwnd); });
}

void QtHost::surfaceLost(HostWindow window, QSize pixels) {
  (void)window;
  // Said on standard error rather than in a box: a box needs memory too.
  std::cerr << QCoreApplication::applicationName().toStdString() << ": image of "
            << pixels.width() << "\u00d7" << pixels.height()
            << " too large: " << qint64{pixels.width()} * pixels.height() * 4
            << " bytes\n";
  exitProcess(options_.resourceExhaustedStatus);
}

void QtHost::nativeWindowDestroyed(quintptr nativeId) {
  // The host's own windows leave windows_ before Qt destroys them; a window
  // still listed was destroyed by someone else. The program then ends as it
  // does when the window is closed.
  for (const auto& [id, widget] : windows_) {
    if (widget && widget->testAttribute(Qt::WA_WState_Created) &&
        widget->internalWinId() == static_cast<WId>(nativeId)) {
      closeRequested(HostWindow{id});
      return;
    }
  }
}

void QtHost::repaintRequested(HostWindow window) {
  feedCore(window,
           [](win16::HWND hwnd) { win16::InvalidateRect(hwnd, nullptr, win16::TRUE); });
}

void QtHost::flushDeferredResizes() {
  if (reshapeDepth_ > 0) return;
  while (!deferredResizes_.empty()) {
    const std::uint32_t id = *deferredResizes_.begin();
    deferredResizes_.erase(deferredResizes_.begin());
    if (find(HostWindow{id})) {
      feedCore(HostWindow{id}, [&](win16::HWND hwnd) { core().clientResized(hwnd); });
    }
  }
}

void QtHost::schedulePump() {
  if (pumpScheduled_ || !context_) return;
  pumpScheduled_ = true;
  QMetaObject::invokeMethod(
      context_.get(), [this] { runPump(); }, Qt::QueuedConnection);
}

void QtHost::runPump() {
  pumpScheduled_ = false;
  if (modalDepth_ == 0) return;
  flushDeferredResizes();
  if (core().hasPendingWork()) {
    DepthScope input(inputDepth_);
    core().pumpModal();
  }
  if (modalDepth_ > 0 && core().hasPendingWork() && !pumpScheduled_) {
    // Work that the pump itself left behind: served again shortly, without
    // spinning while the dialog waits for the user.
    pumpScheduled_ = true;
    QTimer::singleShot(10, context_.get(), [this] { runPump(); });
  }
}

QtMessageHandler previousMessageHandler = nullptr;

// The program's name for its own messages; never destroyed, since Qt's
// threads may still report while the process ends.
const std::string* programName = nullptr;

// Qt's platform ends the process when the connection to its display
// breaks, with a message of its own that Wayland's event threads may each
// give at once. The program says it once, in its own words.
void sayDisplayLost(const std::string& display) {
  static std::mutex saying;
  static bool said = false;
  const std::lock_guard<std::mutex> lock(saying);
  if (said) return;
  said = true;
  std::cerr << *programName << ": the connection to the display \"" << display
            << "\" was lost\n"
            << std::flush;
}

// Qt complains on standard error when the session has no runtime directory
// (as under a system service or in a container), which nothing of the host
// needs; standard error carries the program's own messages.
void quietMessageHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& text) {
  if (type == QtWarningMsg &&
      text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
    return;
  }
  if (type == QtWarningMsg) {
    if (const std::optional<std::string> display = lostDisplay(text)) {
      sayDisplayLost(*display);
      return;
    }
    if (displayConnectionBroken()) return;
  }
  if (previousMessageHandler) previousMessageHandler(type, context, text);
}

}  // namespace

std::unique_ptr<Host> makeQtHost(int& argc, char** argv, const QtHostOptions& options) {
  // The core's state owns the host to the end of the process. It is made
  // before the exit handler is registered, so that the handler runs before
  // the state and the host with it are destroyed.
  (void)hasHost();
  static const bool endNoted = std::atexit(&noteProcessEnding) == 0;
  (void)endNoted;
  std::unique_ptr<FontconfigWarmUp> warmUp;
  std::unique_ptr<QApplication> ownApplication;
  if (QCoreApplication::instance() == nullptr) {
    // Fontconfig's files are read while Qt connects to the display; a
    // host made inside a running application finds them read already.
    warmUp = std::make_unique<FontconfigWarmUp>();
    if (options.offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (programName == nullptr) {
      programName = new std::string(std::filesystem::path(argv[0]).filename().string());
    }
    previousMessageHandler = qInstallMessageHandler(quietMessageHandler);
    ownApplication = std::make_unique<QApplication>(argc, argv);
    sayXlibConnectionLoss(&sayDisplayLost);
  }
  return std::make_unique<QtHost>(std::move(warmUp), std::move(ownApplication), options);
}

}  // namespace platform::qt
