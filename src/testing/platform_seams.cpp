#include "testing/platform_seams.h"

#include <algorithm>

#include "platform/core.h"
#include "platform/core_state.h"

namespace platform::testing {

void resetPlatform() {
  detail::State& s = detail::state();
  // The trace stream is not touched: a test may have let it go already.
  detail::closeAllFiles();
  // The host goes last, so that whatever it does on its way out finds an
  // empty core rather than half a one.
  std::unique_ptr<Host> oldHost = std::move(s.host);
  s = detail::State{};
  oldHost.reset();
}

void failGlobalAlloc(int count, int skip) {
  detail::state().allocFailCount = std::max(count, 0);
  detail::state().allocFailSkip = std::max(skip, 0);
}

void failFileReads(bool on) { detail::state().failReads = on; }

void setWinFlags(win16::DWORD flags) { detail::state().winFlags = flags; }

void setExitHandler(std::function<void(int status)> handler) {
  detail::state().exitHandler = std::move(handler);
}

void setRewindHook(std::function<void(win16::WORD fileHandle)> hook) {
  detail::state().rewindHook = std::move(hook);
}

int liveObjects(GdiKind kind) {
  return static_cast<int>(
      std::ranges::count_if(detail::state().objects, [&](const auto& entry) {
        return !entry.second.stock && entry.second.kind == kind;
      }));
}

int liveGlobalBlocks() { return static_cast<int>(detail::state().blocks.size()); }

std::uint64_t globalBytesInUse() { return detail::state().blockBytes; }

int openFiles() { return static_cast<int>(detail::state().files.size()); }

int liveWindows() { return static_cast<int>(detail::state().windows.size()); }

int registeredClasses() { return static_cast<int>(detail::state().classes.size()); }

int liveMenus() { return static_cast<int>(detail::state().menus.size()); }

int liveDeviceContexts() { return static_cast<int>(detail::state().dcs.size()); }

win16::HCURSOR currentCursor() { return win16::HCURSOR{detail::state().currentCursor}; }

}  // namespace platform::testing
