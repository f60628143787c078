// The writers of pages in each format, over the pages of the host's windows.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/raster/page_surface.h"
#include "platform/raster/raster_host.h"

namespace platform::raster {

using PageLookup = std::function<PageSurface*(HostWindow)>;

// `creator` is named as the creator of a PDF (empty: cairo's own name).
std::unique_ptr<PageWriter> makePageWriter(PageFormat format, double scale,
                                           ByteSink& sink, PageLookup pages,
                                           std::string_view creator);

}  // namespace platform::raster
