// The file-layer side of the test seams that watch the DOS file services.
#pragma once

#include "platform/types.h"

namespace platform::detail {

// A file pointer was moved to the start of the file with this DOS handle.
void fileRewound(win16::WORD fileHandle);
void clearFileHooks();

}  // namespace platform::detail
