// What a window of the desktop host reports to the host, which turns it
// into the core's messages.
#pragma once

#include <QSize>
#include <cstdint>

#include "platform/host.h"
#include "platform/types.h"

namespace platform::qt {

enum class AltKey { Up, Down };

class WindowInput {
 public:
  virtual void keyPressed(HostWindow window, win16::WPARAM virtualKey, AltKey alt) = 0;
  virtual void menuCommand(HostWindow window, std::uint16_t id) = 0;
  virtual void closeRequested(HostWindow window) = 0;
  virtual void scrollAction(HostWindow window, win16::WPARAM code, std::int16_t pos) = 0;
  virtual void clientResized(HostWindow window) = 0;
  // The window's surface of this many pixels could not be allocated; the
  // call does not return.
  [[noreturn]] virtual void surfaceLost(HostWindow window, QSize pixels) = 0;
  // The whole client area must be drawn again, though nothing in it changed.
  virtual void repaintRequested(HostWindow window) = 0;

 protected:
  ~WindowInput() = default;
};

}  // namespace platform::qt
