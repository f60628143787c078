// A page drawn onto a cairo context for the vector formats, in the vector
// writers' module. What cannot be seen is left out: a background fill over
// nothing but the page's own background is not drawn, and the runs of one
// font and colour on one line go out as one, which halves the size and the
// time of a PDF.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/raster/page_surface.h"

namespace platform::raster {

// What a vector page keeps of the page's build: nothing more than its
// drawing, or every line of text as a structure element of its own.
enum class VectorStructure : std::uint8_t { Untagged, Tagged };

// Draws `page` onto `cr`, whose user space is the page's pixels. Tagged,
// each line of text is an element in drawing order: H1 to H6 for a line
// whose first run is drawn in that level's look, P for others. Lines the
// page does not show whole are left untagged, so that a reader meets a line
// cut by a page's foot once, on the next page.
void replayVectors(const PageSurface& page, cairo_t* cr, VectorStructure structure);

}  // namespace platform::raster
