#include "platform/fonts/face_design_table.h"

#include <strings.h>

#include <string>

namespace platform {

namespace {

const FaceDesignEntry* find(std::span<const FaceDesignEntry> table, std::string_view face,
                            const FaceRequest& request) {
  for (const FaceDesignEntry& entry : table) {
    if (entry.face.size() == face.size() &&
        ::strncasecmp(entry.face.data(), face.data(), face.size()) == 0 &&
        entry.weight == request.weight && entry.slant == request.slant) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

FaceMetrics tableMetrics(const FaceKey& key, std::span<const FaceDesignEntry> table) {
  const FaceRequest request = faceRequestOf(key);
  const FaceDesignEntry* entry = find(table, request.face, request);
  if (entry == nullptr)
    entry = find(table, faceForFamily(request.pitchAndFamily), request);
  if (entry == nullptr) return metricsOf(key, FontFile{}, FaceDesign{});
  return metricsOf(key, FontFile{std::string(entry->file), entry->index}, entry->design);
}

}  // namespace platform
