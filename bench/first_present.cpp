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
#include <csetjmp>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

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

// What one run of a program has come to, kept off the stack: when the X
// server drops the watcher's connection (it does, now and then, as it tears
// down the windows of the program just killed), Xlib's handler jumps back
// out of the run, past everything on its stack.
struct Run {
  std::vector<std::string> args;
  std::vector<char*> pointers;
  std::map<Window, Damage> watched;
  pid_t child = -1;
  bool reaped = false;
  rusage usage{};
  FirstPresent result;
};

struct PresentWatcher::Display {
  ::Display* x = nullptr;
  int damageEvent = 0;
  Run run;
  std::jmp_buf lost;
};

namespace {

std::jmp_buf* lostConnection = nullptr;

// Xlib ends the process when the handler returns; the run is ended here
// instead, and the watcher connects again.
int connectionLost(::Display*) {
  if (lostConnection != nullptr) std::longjmp(*lostConnection, 1);
  return 0;
}

// A connection that watches the root window's children; null without one.
::Display* connect(int& damageEvent) {
  ::Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) return nullptr;
  int damageError = 0;
  if (!XDamageQueryExtension(x, &damageEvent, &damageError)) {
    XCloseDisplay(x);
    throw std::runtime_error("the X server has no damage extension");
  }
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);
  return x;
}

}  // namespace

PresentWatcher::PresentWatcher() : display_(new Display) {
  // Windows of a program that has just been killed vanish under our
  // requests; that is expected.
  XSetErrorHandler(ignoreErrors);
  XSetIOErrorHandler(connectionLost);
  try {
    display_->x = connect(display_->damageEvent);
  } catch (...) {
    delete display_;
    throw;
  }
  if (display_->x == nullptr) {
    delete display_;
    throw std::runtime_error("no X display (DISPLAY)");
  }
}

PresentWatcher::~PresentWatcher() {
  XCloseDisplay(display_->x);
  delete display_;
}

FirstPresent PresentWatcher::run(const std::vector<std::string>& argv,
                                 const std::string& logPath, double timeoutSeconds) {
  constexpr int ATTEMPTS = 3;
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    display_->run = Run{};
    Run& r = display_->run;
    if (setjmp(display_->lost) == 0) {
      lostConnection = &display_->lost;
      watch(argv, logPath, timeoutSeconds);
      lostConnection = nullptr;
      return r.result;
    }
    lostConnection = nullptr;
    int status = 0;
    if (r.child > 0 && !r.reaped) {
      kill(r.child, SIGKILL);
      wait4(r.child, &status, 0, &r.usage);
      r.result.peakResidentKb = r.usage.ru_maxrss;
      r.reaped = true;
    }
    // The broken connection is left as it is: Xlib can no longer close it.
    display_->x = connect(display_->damageEvent);
    if (display_->x == nullptr) throw std::runtime_error("the X server went away");
    // Lost after the program was measured and ended: the figures stand.
    if (r.result.presented && r.result.peakResidentKb > 0) return r.result;
  }
  return FirstPresent{};
}

void PresentWatcher::watch(const std::vector<std::string>& argv,
                           const std::string& logPath, double timeoutSeconds) {
  ::Display* x = display_->x;
  Run& r = display_->run;
  // Whatever an earlier program left in the queue is not this one's.
  XSync(x, True);

  r.args = argv;
  for (std::string& a : r.args) r.pointers.push_back(a.data());
  r.pointers.push_back(nullptr);
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  const auto start = Clock::now();
  r.child = fork();
  if (r.child == 0) {
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    execve(r.pointers[0], r.pointers.data(), environ);
    _exit(127);
  }
  if (log >= 0) close(log);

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
  auto watchWindow = [&](Window w) {
    if (r.watched.contains(w)) return false;
    r.watched[w] = XDamageCreate(x, w, XDamageReportBoundingBox);
    // It may have drawn before the damage object existed.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, w, &attributes)) return false;
    return redCount(w, 0, 0, attributes.width, attributes.height) >= kRedPixelsWanted;
  };

  const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
  bool done = false;
  int childStatus = 0;
  while (!done && Clock::now() < deadline) {
    if (XPending(x) == 0) {
      if (wait4(r.child, &childStatus, WNOHANG, &r.usage) == r.child) {
        r.reaped = true;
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
      if (watchWindow(event.xmap.window)) {
        r.result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        done = true;
      }
    } else if (event.type == display_->damageEvent + XDamageNotify) {
      const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
      XDamageSubtract(x, damage->damage, None, None);
      if (redCount(damage->drawable, damage->area.x, damage->area.y, damage->area.width,
                   damage->area.height) >= kRedPixelsWanted) {
        r.result.seconds = std::chrono::duration<double>(now - start).count();
        done = true;
      }
    }
  }
  r.result.presented = done;
  if (!r.reaped) {
    kill(r.child, SIGKILL);
    wait4(r.child, &childStatus, 0, &r.usage);
    r.reaped = true;
  }
  r.result.peakResidentKb = r.usage.ru_maxrss;
  for (auto& [window, damage] : r.watched) XDamageDestroy(x, damage);
  XSync(x, True);
}

}  // namespace yox::bench
