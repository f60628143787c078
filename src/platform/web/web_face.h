// A face as the web host draws it: the metrics of the table that the build
// made from the font files (face_design_table.h), and the page's font of
// the same file at the same em size, which the page knows by a number.
#pragma once

#include "platform/fonts/face_design_table.h"
#include "platform/fonts/face_metrics.h"

namespace platform::web {

// Where the web host's faces take their font units from: the built table.
struct BuiltFaceTable {};

class WebFace {
 public:
  WebFace(const FaceKey& key, BuiltFaceTable& table);
  ~WebFace();
  WebFace(const WebFace&) = delete;
  WebFace& operator=(const WebFace&) = delete;

  const FaceKey& key() const { return key_; }
  const FaceMetrics& metrics() const { return metrics_; }
  // The page's font; 0 when no file draws the face.
  int pageFont() const { return pageFont_; }

 private:
  FaceKey key_;
  FaceMetrics metrics_;
  int pageFont_ = 0;
};

}  // namespace platform::web
