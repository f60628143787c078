#include "platform/qt/fontconfig_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <cstddef>

namespace platform::qt {

namespace {

// Parsing the configuration goes a few includes deep and no further; the
// thread's stack is only address space until it is touched, but the
// programs run under limits of address space too.
constexpr std::size_t WARM_UP_STACK = 1024 * 1024;

void* loadFontconfig(void*) {
  // The configuration that FcInit makes is the one that every later
  // caller in the process (Qt's font database) uses.
  (void)FcInit();
  return nullptr;
}

}  // namespace

FontconfigWarmUp::FontconfigWarmUp() {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return;
  (void)::pthread_attr_setstacksize(&attributes, WARM_UP_STACK);
  running_ = ::pthread_create(&thread_, &attributes, &loadFontconfig, nullptr) == 0;
  (void)::pthread_attr_destroy(&attributes);
}

FontconfigWarmUp::~FontconfigWarmUp() { wait(); }

void FontconfigWarmUp::wait() {
  if (!running_) return;
  running_ = false;
  (void)::pthread_join(thread_, nullptr);
}

}  // namespace platform::qt
