// The face metrics of the installed font files, read with FreeType: the
// file that the rule of font_files.h names for a logical font, its font
// units read once, and the metrics of face_metrics.h computed from them.
#pragma once

#include <memory>

#include "platform/fonts/face_metrics.h"
#include "platform/fonts/font_files.h"

// FreeType's face record, for the hosts that draw with FreeType themselves.
struct FT_FaceRec_;

namespace platform {

// The font files that a process opened, with what their tables told. Opening
// a file and reading its tables costs far more than a page's text, so that
// is done once per file: a face at a size then costs a table of 256
// products. The files stay open, so that a host that draws with FreeType
// draws from the same face.
class FaceLibrary {
 public:
  FaceLibrary();
  ~FaceLibrary();
  FaceLibrary(const FaceLibrary&) = delete;
  FaceLibrary& operator=(const FaceLibrary&) = delete;

  FaceMetrics realise(const FaceKey& key);

  // What the file's tables say in font units; not valid when the file
  // cannot be read as a font.
  const FaceDesign& design(const FontFile& file);

  // The FreeType face of a file that realise() named, the one its metrics
  // were read from, kept open with the library; null when the file cannot
  // be opened.
  FT_FaceRec_* face(const FontFile& file);

 private:
  struct Files;
  std::unique_ptr<Files> files_;
};

}  // namespace platform
