// A face as the raster host draws it: the metrics that every host measures
// with, and the FreeType face of the same file that draws its glyphs. A
// face is realised on its first use, not when the core makes its font: a
// font made and deleted unused opens no file.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "platform/fonts/face_library.h"

namespace platform::raster {

class RasterFace {
 public:
  struct Realised {
    FaceMetrics metrics;
    FT_Face face = nullptr;  // null when no file draws the face
  };

  RasterFace(const FaceKey& key, FaceLibrary& library) : key_(key), library_(library) {}

  // The logical font's description that the face was made for.
  const FaceKey& key() const { return key_; }
  const FaceMetrics& metrics() const { return realised()->metrics; }
  // Shared with the pages that draw the face, which may outlive the font.
  const std::shared_ptr<const Realised>& realised() const;

 private:
  FaceKey key_;
  FaceLibrary& library_;
  mutable std::shared_ptr<const Realised> realised_;
};

}  // namespace platform::raster
