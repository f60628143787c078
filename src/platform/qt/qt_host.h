// The desktop host on Qt 6 Widgets.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace platform::qt {

// Where message boxes go. Automatic shows a dialog on a display and writes
// to standard error when drawing off screen.
enum class MessageBoxOutput { Automatic, Dialog, StandardError };

// Whether the host makes sure that the metric-compatible faces exist even
// where fontconfig does not know them (thumbnail sandboxes): it then loads
// the installed Liberation files itself.
enum class MetricFonts { AsInstalled, Ensure };

// Whether windows keep the pixels of what is drawn. None suits a run that
// only measures and traces: its memory then does not grow with the window.
enum class Pixels { Kept, None };

struct QtHostOptions {
  // Draw off screen with Qt's offscreen platform: no display needed.
  bool offscreen = false;
  // When set, every window's client area has this size whatever its frame.
  std::optional<ClientSize> clientSize;
  MessageBoxOutput messageBoxes = MessageBoxOutput::Automatic;
  MetricFonts metricFonts = MetricFonts::AsInstalled;
  Pixels pixels = Pixels::Kept;
  // Who the program is to the desktop, as the program says: the name of its
  // desktop entry, also its application id on Wayland (empty: none), and
  // the bytes of an image file that Qt reads (XPM, PNG) for the windows
  // whose class has an icon (empty: none).
  std::string desktopId;
  std::string iconImage;
  // The exit status when the host runs out of a resource it cannot do
  // without (memory for a window's pixels), after one line on standard
  // error.
  int resourceExhaustedStatus = EXIT_FAILURE;
};

// Nothing when a display can be used (or offscreen was asked for);
// otherwise the one line that says why not, without the program's name.
// When no display is found at all, `withoutDisplay` (what the user may do
// instead, if anything) follows the reason after a semicolon.
std::optional<std::string> displayProblem(std::string_view withoutDisplay);

// Makes the QApplication on first use; argc and argv must outlive the host.
std::unique_ptr<Host> makeQtHost(int& argc, char** argv, const QtHostOptions& options);

}  // namespace platform::qt
