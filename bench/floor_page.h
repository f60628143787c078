// The browser's floor: a page that draws a floor plan on a canvas with the
// viewer's own font files and nothing else. It has no program, no document
// to read and no layout: it asks for every face the plan needs from its
// head, and once all of them are loaded draws each glyph with `fillText` at
// its planned position, as the viewer's page draws it, then sets the same
// marks as the viewer's page ("yoxview: first page" after the drawing,
// "yoxview: first page shown" at the second animation frame after it).
// What it takes is the least that any page showing this page on a canvas
// in these faces can take.
#pragma once

#include <string>

#include "floor_plan.h"

namespace yox::bench {

// The page, placed beside the site's fonts/ folder.
std::string browserFloorPage(const FloorPlan& plan);

}  // namespace yox::bench
