// The fonts that a host made for the core, and the realised faces behind
// them. Each font the core makes is a small object of its own, made and
// deleted with it; the faces are realised once per description and kept,
// as the original platform's font mapper kept them, because realising a
// face costs far more than the text that one run draws with it.
//
// `Face` is the host's drawing face: made from its description and the
// process's `Source` of font units (the face library, which reads the font
// files; a host without them names its own), and offering `metrics()`, the
// face's FaceMetrics, which every measurement is taken from.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>

#include "platform/fonts/face_library.h"
#include "platform/host.h"

namespace platform {

template <typename Face, typename Source = FaceLibrary>
class HostFontTable {
 public:
  struct Font {
    std::shared_ptr<Face> face;
    bool underline = false;
    bool strikeOut = false;
  };

  HostFont create(const win16::LOGFONT& lf) {
    Font font;
    font.face = realise(faceKeyOf(lf));
    font.underline = lf.lfUnderline != 0;
    font.strikeOut = lf.lfStrikeOut != 0;
    do {
      ++nextId_;
    } while (nextId_ == 0 || fonts_.contains(nextId_));
    fonts_.emplace(nextId_, std::move(font));
    return HostFont{nextId_};
  }

  void remove(HostFont font) {
    if (font.id == lastId_) last_ = nullptr;
    fonts_.erase(font.id);
  }

  // A run is measured, measured again and drawn in one font: the last font
  // found is kept at hand (a map's nodes stay where they are until erased).
  Font* find(HostFont font) {
    if (last_ != nullptr && font.id == lastId_) return last_;
    const auto it = fonts_.find(font.id);
    if (it == fonts_.end()) return nullptr;
    lastId_ = font.id;
    last_ = &it->second;
    return last_;
  }

  TextExtent measure(HostFont font, std::span<const std::uint8_t> bytes) {
    const Font* found = find(font);
    if (found == nullptr || !found->face) return {};
    const FaceMetrics& m = found->face->metrics();
    return TextExtent{m.width(bytes), m.cellHeight};
  }

  std::size_t realisedFaces() const { return faces_.size(); }

  void clear() {
    last_ = nullptr;
    fonts_.clear();
    faces_.clear();
  }

 private:
  // Documents use a few dozen descriptions at most; a table past this size
  // drops the faces that no live font uses.
  static constexpr std::size_t MAX_FACES = 256;

  std::shared_ptr<Face> realise(const FaceKey& key) {
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    if (faces_.size() >= MAX_FACES) {
      std::erase_if(faces_,
                    [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    auto face = std::make_shared<Face>(key, library_);
    faces_.emplace(key, face);
    return face;
  }

  Source library_;
  std::map<FaceKey, std::shared_ptr<Face>> faces_;
  std::unordered_map<std::uint32_t, Font> fonts_;
  std::uint32_t nextId_ = 0;
  std::uint32_t lastId_ = 0;
  Font* last_ = nullptr;
};

}  // namespace platform
