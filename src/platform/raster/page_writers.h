// The writers of pages in each format, over the pages of the host's windows.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/raster/page_surface.h"
#include "platform/raster/raster_host.h"

namespace platform::raster {

using PageLookup = std::function<PageSurface*(HostWindow)>;

// A PDF names `pdf`'s creator and title, and is tagged: every line of text a
// paragraph or a heading.
std::unique_ptr<PageWriter> makePageWriter(PageFormat format, double scale,
                                           ByteSink& sink, PageLookup pages,
                                           const PdfInfo& pdf);

}  // namespace platform::raster
