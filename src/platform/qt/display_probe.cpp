// Whether the desktop host can reach a display, found out without letting
// Qt try: Qt ends the process when its platform cannot connect.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/qt/qt_host.h"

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

// A local X display (":0", ":1.0", "unix:2") answers on its socket; a
// display on another host is taken to be there.
bool x11Reachable(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const std::string socketPath = "/tmp/.X11-unix/X" + number;
  return canConnect(socketPath, true) || canConnect(socketPath, false);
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

}  // namespace

bool displayAvailable() {
  if (QGuiApplication::instance() != nullptr) return true;
  const std::string platform = environment("QT_QPA_PLATFORM");
  // Platforms that draw without a display server.
  for (std::string_view own : {"offscreen", "minimal", "vnc", "linuxfb", "eglfs"}) {
    if (platform.starts_with(own)) return true;
  }
  const std::string wayland = environment("WAYLAND_DISPLAY");
  const std::string x11 = environment("DISPLAY");
  if (platform.starts_with("wayland"))
    return !wayland.empty() && waylandReachable(wayland);
  if (platform.starts_with("xcb")) return !x11.empty() && x11Reachable(x11);
  return (!x11.empty() && x11Reachable(x11)) ||
         (!wayland.empty() && waylandReachable(wayland));
}

}  // namespace platform::qt
