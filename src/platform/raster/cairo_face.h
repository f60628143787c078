// A face as the vector writers draw it: cairo's scaled font over the
// FreeType face that the host measured and draws the face with, at the same
// em.
#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::raster {

// Made once per face and em and kept for the process, as the host's faces
// are; null when cairo cannot use the face.
cairo_scaled_font_t* cairoScaledFont(FT_Face face, int pixelSize);

}  // namespace platform::raster
