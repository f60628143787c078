#include "first_present.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

extern char** environ;

namespace yox::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Pixels that count as the page's red: the heading at the top of the bench
// document and of the bare window is drawn in pure red, which no part of a
// window frame, menu bar or scroll bar uses.
bool isRed(unsigned long pixel) {
  const unsigned long r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return r >= 200 && g <= 60 && b <= 60;
}
// Enough of them that a heading is there, not a stray pixel.
constexpr int kRedPixelsWanted = 40;

int ignoreErrors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

struct PresentWatcher::Display {
  ::Display* x = nullptr;
  int damageEvent = 0;
};

PresentWatcher::PresentWatcher() : display_(new Display) {
  display_->x = XOpenDisplay(nullptr);
  if (display_->x == nullptr) {
    delete display_;
    throw std::runtime_error("no X display (DISPLAY)");
  }
  int damageError = 0;
  if (!XDamageQueryExtension(display_->x, &display_->damageEvent, &damageError)) {
    XCloseDisplay(display_->x);
    delete display_;
    throw std::runtime_error("the X server has no damage extension");
  }
  // Windows of a program that has just been killed vanish under our
  // requests; that is expected.
  XSetErrorHandler(ignoreErrors);
  XSelectInput(display_->x, DefaultRootWindow(display_->x), SubstructureNotifyMask);
  XSync(display_->x, False);
}

PresentWatcher::~PresentWatcher() {
  XCloseDisplay(display_->x);
  delete display_;
}

FirstPresent PresentWatcher::run(const std::vector<std::string>& argv,
                                 const std::string& logPath, double timeoutSeconds) {
  ::Display* x = display_->x;
  // Whatever an earlier program left in the queue is not this one's.
  XSync(x, True);

  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    execve(pointers[0], pointers.data(), environ);
    _exit(127);
  }
  if (log >= 0) close(log);

  FirstPresent result;
  std::map<Window, Damage> watched;
  auto redCount = [&](Window w, int rx, int ry, int rw, int rh) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, w, &attributes) || attributes.map_state != IsViewable) {
      return 0;
    }
    rx = std::max(rx, 0);
    ry = std::max(ry, 0);
    rw = std::min(rw, attributes.width - rx);
    rh = std::min(rh, attributes.height - ry);
    if (rw <= 0 || rh <= 0) return 0;
    XImage* image = XGetImage(x, w, rx, ry, static_cast<unsigned>(rw),
                              static_cast<unsigned>(rh), AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    int red = 0;
    for (int py = 0; py < rh && red < kRedPixelsWanted; ++py) {
      for (int px = 0; px < rw; ++px) {
        if (isRed(XGetPixel(image, px, py)) && ++red >= kRedPixelsWanted) break;
      }
    }
    XDestroyImage(image);
    return red;
  };
  auto watch = [&](Window w) {
    if (watched.contains(w)) return false;
    watched[w] = XDamageCreate(x, w, XDamageReportBoundingBox);
    // It may have drawn before the damage object existed.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, w, &attributes)) return false;
    return redCount(w, 0, 0, attributes.width, attributes.height) >= kRedPixelsWanted;
  };

  const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
  bool done = false;
  int childStatus = 0;
  bool childEnded = false;
  rusage usage{};
  while (!done && Clock::now() < deadline) {
    if (XPending(x) == 0) {
      if (wait4(child, &childStatus, WNOHANG, &usage) == child) {
        childEnded = true;
        break;
      }
      pollfd fd{ConnectionNumber(x), POLLIN, 0};
      poll(&fd, 1, 5);
      continue;
    }
    XEvent event;
    XNextEvent(x, &event);
    const auto now = Clock::now();
    if (event.type == MapNotify) {
      if (watch(event.xmap.window)) {
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        done = true;
      }
    } else if (event.type == display_->damageEvent + XDamageNotify) {
      const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
      XDamageSubtract(x, damage->damage, None, None);
      if (redCount(damage->drawable, damage->area.x, damage->area.y, damage->area.width,
                   damage->area.height) >= kRedPixelsWanted) {
        result.seconds = std::chrono::duration<double>(now - start).count();
        done = true;
      }
    }
  }
  result.presented = done;
  if (!childEnded) {
    kill(child, SIGKILL);
    wait4(child, &childStatus, 0, &usage);
  }
  result.peakResidentKb = usage.ru_maxrss;
  for (auto& [window, damage] : watched) XDamageDestroy(x, damage);
  XSync(x, True);
  return result;
}

}  // namespace yox::bench
