// Encoding a page image as PNG, into a byte sink: 8-bit RGB, rows
// unfiltered, compressed by ISA-L's deflate at its level 1.
//
// A page of text is mostly long runs of one colour. Measured on the bench
// page (640 x 480, in process, best of 60): ISA-L level 1 0.57 ms for
// 81.6 KB; level 0 0.53 ms for 94.8 KB; level 2 0.56 ms for 81.1 KB; zlib's
// fastest level (libspng's encoder before) 3.3 ms for 77.9 KB; libdeflate
// 1.14 at level 1 3.6 ms for 84 KB (on the tour), no faster than zlib on
// these pages. Row filters (sub, up, Paeth) cost time and make these pages
// larger at every level of every library.
#pragma once

#include <functional>

#include "platform/byte_sink.h"
#include "platform/raster/page_image.h"

namespace platform::raster {

// Draws the page into `image` band by band with `drawBand`, compressing each
// band before the next: false when encoding or a write of the sink failed.
bool encodePng(PageImage& image, ByteSink& sink,
               const std::function<void(PageImage&)>& drawBand);

}  // namespace platform::raster
