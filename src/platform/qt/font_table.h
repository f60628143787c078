// The fonts that the host made for the core, and the realised faces behind
// them. Each font the core makes is a small object of its own, made and
// deleted with it; the faces are realised once per description and kept,
// as the original platform's font mapper kept them, because realising a
// face costs far more than the text that one run draws with it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/host.h"
#include "platform/qt/realised_face.h"

namespace platform::qt {

struct HostFontObject {
  std::shared_ptr<RealisedFace> face;
  bool underline = false;
  bool strikeOut = false;
};

class FontTable {
 public:
  HostFont create(const win16::LOGFONT& lf);
  void remove(HostFont font);
  HostFontObject* find(HostFont font);
  std::size_t realisedFaces() const { return faces_.size(); }
  void clear();

 private:
  std::shared_ptr<RealisedFace> realise(const FaceKey& key);

  std::map<FaceKey, std::shared_ptr<RealisedFace>> faces_;
  FaceDesigns designs_;
  std::unordered_map<std::uint32_t, HostFontObject> fonts_;
  std::uint32_t nextId_ = 0;
};

}  // namespace platform::qt
