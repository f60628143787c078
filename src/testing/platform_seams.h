// Test seams and live-object counts of the platform core. Only tests,
// benchmarks and fuzz targets link this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core_state.h"
#include "platform/types.h"

namespace platform::testing {

// Forget all platform state and the host; the next installHost starts anew.
void resetPlatform();

// The next `count` calls of GlobalAlloc fail (return 0), after `skip` calls
// that succeed.
void failGlobalAlloc(int count = 1, int skip = 0);
// Every DOS read fails (carry set) while on.
void failFileReads(bool on);
// The flag word that GetWinFlags reports (by default WF_PMODE | WF_CPU386).
void setWinFlags(win16::DWORD flags);
// Called instead of ending the process; it must not return (throw).
void setExitHandler(std::function<void(int status)> handler);

using GdiKind = detail::ObjectKind;
int liveObjects(GdiKind kind);  // objects made and not deleted; stock excluded
int liveGlobalBlocks();
std::uint64_t globalBytesInUse();
int openFiles();
int liveWindows();
int registeredClasses();
int liveMenus();
int liveDeviceContexts();  // own, common and paint contexts not yet released

// The cursor that SetCursor set last (0 before the first call).
win16::HCURSOR currentCursor();

// Runs `hook` with the DOS file handle right after every successful move of a
// file pointer to the very start of its file (AH=42h, AL=00h, offset 0), so
// that a test can change a file at the moment between measuring it and
// reading it. An empty function removes the hook; resetPlatform does too.
void setRewindHook(std::function<void(win16::WORD fileHandle)> hook);

}  // namespace platform::testing
