// The floor plan of a traced page: every fill, glyph run and rule of the
// page as the hosts draw it, each glyph's position worked out through the
// same face metrics as the hosts use.
#pragma once

#include "floor_plan.h"
#include "testing/page_trace.h"

namespace yox::bench {

FloorPlan floorPlanOf(const yox::testing::PageTrace& page);

}  // namespace yox::bench
