// Which font file draws a face. Every host that uses real fonts opens the
// files this rule names, so that they all measure the same advances and lay
// a page out alike.
//
// The rule: a document's three faces (Arial, Times New Roman, Courier New,
// each regular, bold, italic and bold italic) are the packaged files of the
// faces themselves where installed, else of their metric-compatible
// stand-ins (Liberation Sans, Serif and Mono), looked for where Debian's
// packages put them. Only a face found in none of those places, or a face
// of another name, is asked of fontconfig; its answer is kept for the rest
// of the process, because its start-up costs as much as drawing a page.
#pragma once

#include "platform/fonts/face_request.h"

namespace platform {

FontFile fontFileFor(const FaceRequest& request);

}  // namespace platform
