// A face as the raster host draws it: the metrics that every host measures
// with, and cairo's scaled font over the same FreeType face at the same em.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/fonts/face_library.h"

namespace platform::raster {

class CairoFace {
 public:
  CairoFace(const FaceKey& key, FaceLibrary& library);
  ~CairoFace();
  CairoFace(const CairoFace&) = delete;
  CairoFace& operator=(const CairoFace&) = delete;

  // The logical font's description that the face was made for.
  const FaceKey& key() const { return key_; }
  const FaceMetrics& metrics() const { return metrics_; }
  // Null when no file draws the face.
  cairo_scaled_font_t* scaledFont() const { return scaled_; }

 private:
  FaceKey key_;
  FaceMetrics metrics_;
  cairo_scaled_font_t* scaled_ = nullptr;
};

}  // namespace platform::raster
