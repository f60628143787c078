// The viewer's own start-up, load and scroll without its command loop, for
// programs that show one page of a document and end (the renderer, the
// benchmarks and the fuzz targets all set a page up through here).
#pragma once

#include <cstdint>
#include <string_view>

namespace yox {

// Registers the class, sets up the floating-point support and runs the
// start-up with `commandLine` as the document name, exactly as the viewer
// does before its command loop.
void startViewer(std::string_view commandLine);

// Moves the main window to line `position` as a drag of the scroll bar's
// thumb would; the scroll range keeps it inside the document.
void scrollToLine(std::int16_t position);

}  // namespace yox
