#include "platform/testing_file_hooks.h"

#include <functional>
#include <utility>

#include "platform/testing.h"

namespace platform {
namespace {

std::function<void(win16::WORD)>& rewindHook() {
  static std::function<void(win16::WORD)> hook;
  return hook;
}

}  // namespace

namespace testing {

void setRewindHook(std::function<void(win16::WORD fileHandle)> hook) {
  rewindHook() = std::move(hook);
}

}  // namespace testing

namespace detail {

// A copy runs, so that a hook may remove or replace itself.
void fileRewound(win16::WORD fileHandle) {
  const std::function<void(win16::WORD)> hook = rewindHook();
  if (hook) hook(fileHandle);
}

void clearFileHooks() { rewindHook() = nullptr; }

}  // namespace detail
}  // namespace platform
