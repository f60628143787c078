/*
 * Fetches the metrics, then the face from the file they name, and caches both.
 */
#include "platform/raster/raster_face.h"

namespace platform::raster {

const std::shared_ptr<const RasterFace::Realised>& RasterFace::realised() const {
  if (!realised_) {
    auto realised = std::make_shared<Realised>();
    realised->metrics = library_.realise(key_);
    if (!realised->metrics.file.path.empty()) {
      realised->face = library_.face(realised->metrics.file);
    }
    // Stored only when complete: after a throw above, the next call starts afresh.
    realised_ = std::move(realised);
  }
  return realised_;
}

}  // namespace platform::raster
