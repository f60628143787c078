// Whether the desktop host can reach a display, found out without letting
// Qt try: Qt ends the process when its platform cannot connect. An X
// display is tried for real, with a connection of its own that is closed
// again at once, so that a server that refuses us, a screen it does not
// have or a host that does not answer all end with a message. A display
// that goes away later is recognised by what Qt says as it ends.
#include "platform/qt/display_probe.h"

#include <fcntl.h>
#include <qguiapplication_platform.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/qt/qt_host.h"

// Last: Xlib's header defines macros (None, Bool, Status) that clash with
// other headers.
#include <X11/Xlib.h>

namespace platform::qt {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool canConnect(const std::string& path, bool abstractName) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstractName ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

// Catches what the connection library writes on standard error while it
// lives: a server that refuses the connection sends its reason, and the
// library prints it there itself. The program says it in its own one line.
class StandardErrorCatch {
 public:
  StandardErrorCatch() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      if (saved_ >= 0) ::close(saved_);
      saved_ = -1;
      return;
    }
    ::close(ends[1]);
    reader_ = ends[0];
  }
  ~StandardErrorCatch() { release(); }
  StandardErrorCatch(const StandardErrorCatch&) = delete;
  StandardErrorCatch& operator=(const StandardErrorCatch&) = delete;

  // Puts standard error back and gives what was written meanwhile.
  std::string release() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
    std::string text;
    if (reader_ >= 0) {
      char bytes[512];
      ssize_t got = 0;
      while ((got = ::read(reader_, bytes, sizeof bytes)) > 0) {
        text.append(bytes, static_cast<std::size_t>(got));
      }
      ::close(reader_);
      reader_ = -1;
    }
    return text;
  }

 private:
  int saved_ = -1;
  int reader_ = -1;
};

// The first line of a text, without blanks around it.
std::string firstLine(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find_first_of("\r\n", begin);
  std::string line = text.substr(begin, end == std::string::npos ? end : end - begin);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Empty when the X display can be connected to; otherwise the reason.
std::string x11Problem(const std::string& display) {
  int screen = 0;
  StandardErrorCatch caught;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  const std::string serverReason = firstLine(caught.release());
  switch (error) {
    case 0:
      return {};
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "not a display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the server has no such screen";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "out of memory";
    default:
      if (!serverReason.empty())
        return "the server refused the connection: " + serverReason;
      return "the server cannot be reached";
  }
}

bool waylandReachable(const std::string& display) {
  std::string path = display;
  if (path.front() != '/') {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    path = runtime + "/" + path;
  }
  return canConnect(path, false);
}

// What Qt's platforms say just before they end the process because the
// connection to the display server broke (a read or write on it failed, or
// the server closed it); the variable that names that display, and the
// name the connection library takes when the variable is not set.
struct ConnectionLost {
  std::string_view message;
  const char* variable;
  const char* unsetName;
};
constexpr ConnectionLost CONNECTION_LOST[] = {
    {"The X11 connection broke", "DISPLAY", ""},
    {"The Wayland connection broke", "WAYLAND_DISPLAY", "wayland-0"},
    {"The Wayland connection experienced a fatal error", "WAYLAND_DISPLAY", "wayland-0"},
};

}  // namespace

std::optional<std::string> lostDisplay(const QString& message) {
  for (const ConnectionLost& lost : CONNECTION_LOST) {
    const auto length = static_cast<qsizetype>(lost.message.size());
    if (message.startsWith(QLatin1String(lost.message.data(), length))) {
      const std::string name = environment(lost.variable);
      return name.empty() ? std::string(lost.unsetName) : name;
    }
  }
  return std::nullopt;
}

bool displayConnectionBroken() {
  const QGuiApplication* application = qGuiApp;
  if (application == nullptr) return false;
  const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

namespace {

void (*sayXlibLoss)(const std::string& display) = nullptr;

int endOnXlibConnectionLoss(Display*) {
  if (sayXlibLoss != nullptr) sayXlibLoss(environment("DISPLAY"));
  std::exit(EXIT_FAILURE);
}

}  // namespace

void sayXlibConnectionLoss(void (*say)(const std::string& display)) {
  const QGuiApplication* application = qGuiApp;
  if (application == nullptr) return;
  const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->display() == nullptr) return;
  sayXlibLoss = say;
  XSetIOErrorHandler(&endOnXlibConnectionLoss);
}

std::optional<std::string> displayProblem(std::string_view withoutDisplay) {
  if (QGuiApplication::instance() != nullptr) return std::nullopt;
  const std::string platform = environment("QT_QPA_PLATFORM");
  // Platforms that draw without a display server.
  for (std::string_view own : {"offscreen", "minimal", "vnc", "linuxfb", "eglfs"}) {
    if (platform.starts_with(own)) return std::nullopt;
  }
  const std::string wayland = environment("WAYLAND_DISPLAY");
  const std::string x11 = environment("DISPLAY");
  const auto cannotOpen = [](const std::string& name, const std::string& reason) {
    return "cannot open display \"" + name + "\": " + reason;
  };
  const std::string none = withoutDisplay.empty()
                               ? std::string("no display found")
                               : "no display found; " + std::string(withoutDisplay);
  const bool wantsWayland = platform.starts_with("wayland");
  const bool wantsX11 = platform.starts_with("xcb");
  if (!wantsX11 && !wayland.empty()) {
    if (waylandReachable(wayland)) return std::nullopt;
    if (wantsWayland || x11.empty()) {
      return cannotOpen(wayland, "no compositor answers on its socket");
    }
  }
  if (wantsWayland) return none;
  if (x11.empty()) return none;
  const std::string problem = x11Problem(x11);
  if (problem.empty()) return std::nullopt;
  return cannotOpen(x11, problem);
}

}  // namespace platform::qt
