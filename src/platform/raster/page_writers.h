// The writers of pages in each format, over the pages of the host's windows.
//
// PNG pages are drawn by the host itself. PDF and SVG pages are drawn by
// cairo, in a module of their own under the library directory, loaded on
// the first vector page: a run that writes PNG pages, or none, maps none of
// cairo's libraries (half of the cost of starting a run that draws one
// page; bench/RESULTS.md).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/byte_sink.h"
#include "platform/raster/glyph_strike.h"
#include "platform/raster/page_surface.h"
#include "platform/raster/raster_host.h"

namespace platform::raster {

using PageLookup = std::function<PageSurface*(HostWindow)>;

std::unique_ptr<PageWriter> makePngWriter(double scale, ByteSink& sink, PageLookup pages,
                                          GlyphStrikes& strikes);

// A PDF or SVG writer from the module; when the module cannot be loaded, a
// writer that writes nothing and says why. A PDF names `pdf`'s creator and
// title, and is tagged: every line of text a paragraph or a heading.
std::unique_ptr<PageWriter> makeVectorWriter(PageFormat format, ByteSink& sink,
                                             PageLookup pages, const PdfInfo& pdf);

}  // namespace platform::raster

// The module's one entry, by this name: a new writer of `format` pages
// (PDF or SVG), which its caller owns. A PDF names `pdf`'s creator and its
// title, which is UTF-8.
extern "C" platform::raster::PageWriter* yox_vector_page_writer(
    platform::raster::PageFormat format, platform::ByteSink* sink,
    platform::raster::PageLookup* pages, const platform::raster::PdfInfo* pdf);
