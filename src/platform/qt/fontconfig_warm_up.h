// Fontconfig's configuration and font list, loaded on a thread of their own
// while the toolkit connects to the display and the program makes its
// window, instead of on the main thread when the first text is measured.
#pragma once

#include <pthread.h>

namespace platform::qt {

class FontconfigWarmUp {
 public:
  // Starts the load; where no thread can be had, Qt loads them itself as
  // it would have done anyway.
  FontconfigWarmUp();
  // Waits for the load.
  ~FontconfigWarmUp();
  FontconfigWarmUp(const FontconfigWarmUp&) = delete;
  FontconfigWarmUp& operator=(const FontconfigWarmUp&) = delete;

  // Returns once fontconfig has its configuration, before anything that
  // makes Qt ask for fonts. Without the wait Qt would load a second copy
  // alongside (fontconfig keeps whichever is done first), which is as
  // correct but costs the time that the thread was to save.
  void wait();

 private:
  pthread_t thread_{};
  bool running_ = false;
};

}  // namespace platform::qt
