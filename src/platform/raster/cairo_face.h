// A face as the vector writers draw it: cairo's scaled font over a FreeType
// face of the same file, at the same em as every host measures with.
#pragma once

#include <cairo.h>

#include "platform/fonts/face_request.h"

namespace platform::raster {

// Made once per file and em and kept for the process; null when the file
// cannot be opened.
cairo_scaled_font_t* cairoScaledFont(const FontFile& file, int pixelSize);

}  // namespace platform::raster
