// Encoding a page's pixels as PNG with libspng, into a byte sink.
#pragma once

#include <cairo.h>

#include "platform/byte_sink.h"

namespace platform::raster {

// How the rows are packed. A page of text is mostly long runs of one
// colour, which zlib's fastest level already packs well; row filters cost
// more time than they save bytes there. Measured on 640 x 480 pages of the
// tour: unfiltered at level 1 takes 3.4 ms for 59 KB, at level 6 8.5 ms for
// 53 KB; every filter tried per row at level 1 15 ms for 65 KB; run-length
// matching only (Z_RLE) 4.1 ms for 121 KB; cairo's own writer 13.7 ms for
// 64 KB.
struct PngSettings {
  int filters = 8;           // libspng's filter choice: none
  int compressionLevel = 1;  // zlib's fastest
  int strategy = 0;          // Z_DEFAULT_STRATEGY
};

// Writes an RGB24 or ARGB32 image surface as an 8-bit RGB PNG. False when
// encoding or a write of the sink failed.
bool encodePng(cairo_surface_t* image, ByteSink& sink, const PngSettings& settings = {});

}  // namespace platform::raster
