// The portable core as its hosts and the program's entry point see it:
// installing a host, feeding input in as messages, and the drawing trace.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/trace_sink.h"
#include "platform/types.h"

namespace platform {

// Installs the host that every platform operation uses from now on. The core
// starts empty (no windows, classes, objects or messages).
void installHost(std::unique_ptr<Host> host);
Host& host();
bool hasHost();

// The program's instance handle; differs between running copies.
win16::HINSTANCE programInstance();

// The document that a window shows now, by the name the program opened it
// with; the host tells it where a window's content is described (to screen
// readers).
void setDocumentName(win16::HWND hwnd, const std::string& name);

// Host-facing entry points. Input arrives as posted messages and so takes
// its course through the queue in order, as on the original platform.
class Core {
 public:
  win16::HWND windowOf(HostWindow window) const;
  HostWindow hostWindowOf(win16::HWND hwnd) const;

  void postKey(win16::HWND hwnd, win16::WPARAM virtualKey, bool altDown);
  void postMenuCommand(win16::HWND hwnd, std::uint16_t id);
  void postCloseRequest(win16::HWND hwnd);
  // Scroll-bar actions are sent to the window procedure at once.
  void scrollAction(win16::HWND hwnd, win16::WPARAM code, std::int16_t pos);
  // A new client size invalidates the whole client area when the class asks
  // for it (CS_HREDRAW | CS_VREDRAW).
  void clientResized(win16::HWND hwnd);
  // The desktop session ends: WM_QUERYENDSESSION is sent to every window.
  bool queryEndSession();

  bool hasPendingWork() const;  // a posted message or an invalid window
  // Dispatches what is pending (posted messages except keys, then paints)
  // while a modal dialog of the host runs.
  void pumpModal();
};
Core& core();

// The drawing trace: one JSON object per line for each paint, text output
// and line. Off unless a sink is set; flushed when the process ends.
void setTraceSink(TraceSink* sink);
// The same into an output stream, each line with its "\n".
void setTrace(std::ostream* out);

}  // namespace platform
