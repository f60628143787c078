// Starting a program under an X server and noticing, from outside, the
// moment its first page reaches the screen: the first time that pixels of
// the page's own red appear in a top-level window of it. The X server's
// damage reports say when a window's pixels change, so nothing is polled.
#pragma once

#include <string>
#include <vector>

namespace yox::bench {

struct FirstPresent {
  double seconds = 0;       // process start to the first red pixels shown
  long peakResidentKb = 0;  // of the process, up to then
  bool presented = false;   // false: it timed out or ended first
};

class PresentWatcher {
 public:
  // Opens the display named by DISPLAY; throws when there is none or it
  // lacks the damage extension.
  PresentWatcher();
  ~PresentWatcher();
  PresentWatcher(const PresentWatcher&) = delete;
  PresentWatcher& operator=(const PresentWatcher&) = delete;

  // Runs the program, waits for its first red page, then kills it. A run
  // whose connection to the X server was lost before it was measured is
  // made again, twice at most.
  FirstPresent run(const std::vector<std::string>& argv, const std::string& logPath,
                   double timeoutSeconds = 20);

 private:
  void watch(const std::vector<std::string>& argv, const std::string& logPath,
             double timeoutSeconds);

  struct Display;
  Display* display_;
};

}  // namespace yox::bench
