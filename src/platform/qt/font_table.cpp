#include "platform/qt/font_table.h"

namespace platform::qt {

namespace {

// Documents use a few dozen descriptions at most; a table past this size
// drops the faces that no live font uses.
constexpr std::size_t kMaxFaces = 256;

}  // namespace

std::shared_ptr<RealisedFace> FontTable::realise(const FaceKey& key) {
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  if (faces_.size() >= kMaxFaces) {
    std::erase_if(faces_,
                  [](const auto& entry) { return entry.second.use_count() == 1; });
  }
  auto face = std::make_shared<RealisedFace>(key, &designs_);
  faces_.emplace(key, face);
  return face;
}

HostFont FontTable::create(const win16::LOGFONT& lf) {
  HostFontObject object;
  object.face = realise(faceKeyOf(lf));
  object.underline = lf.lfUnderline != 0;
  object.strikeOut = lf.lfStrikeOut != 0;
  do {
    ++nextId_;
  } while (nextId_ == 0 || fonts_.contains(nextId_));
  fonts_.emplace(nextId_, std::move(object));
  return HostFont{nextId_};
}

void FontTable::remove(HostFont font) { fonts_.erase(font.id); }

HostFontObject* FontTable::find(HostFont font) {
  const auto it = fonts_.find(font.id);
  return it == fonts_.end() ? nullptr : &it->second;
}

void FontTable::clear() {
  fonts_.clear();
  faces_.clear();
  designs_.clear();
}

}  // namespace platform::qt
