// The font units of the document's faces as a table made at build time
// from the same font files that the hosts with FreeType read, by the same
// code (face_library.h): a host that has neither FreeType nor the files
// measures with it and cannot drift from them, since the pixels come from
// the one computation of face_metrics.h.
//
// The table holds the three faces that every name and family stands for
// (faceForFamily), each regular, bold, italic and bold italic. A face of
// another name is measured as its family's face, as the font files' rule
// does where fontconfig knows no face of that name.
#pragma once

#include <span>
#include <string_view>

#include "platform/fonts/face_metrics.h"

namespace platform {

struct FaceDesignEntry {
  std::string_view face;  // "Arial", "Times New Roman" or "Courier New"
  FontWeight weight = FontWeight::Regular;
  FontSlant slant = FontSlant::Upright;
  // The file that the rule picked on the machine that made the table.
  std::string_view file;
  int index = 0;
  FaceDesign design;
};

// The metrics of `key` from `table`: its face and style by the font files'
// rule, or its family's face; an invalid design (it measures 0) when the
// table has neither.
FaceMetrics tableMetrics(const FaceKey& key, std::span<const FaceDesignEntry> table);

// The table that the build made (target yox_font_table).
std::span<const FaceDesignEntry> builtFaceDesigns();

}  // namespace platform
