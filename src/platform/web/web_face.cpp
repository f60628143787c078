#include "platform/web/web_face.h"

#include <array>
#include <string_view>

#include "platform/fonts/code_page_1252.h"
#include "platform/web/page_calls.h"

namespace platform::web {

namespace {

// The file's name without its folder: the site keeps the files the table
// names under their own names.
std::string_view fileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

WebFace::WebFace(const FaceKey& key, BuiltFaceTable&)
    : key_(key), metrics_(tableMetrics(key, builtFaceDesigns())) {
  if (metrics_.file.path.empty()) return;
  // Per byte, the character that the page draws, or 0 where the face has no
  // glyph (the page draws the face's missing-glyph box there).
  std::array<char16_t, 256> chars{};
  for (std::size_t b = 0; b < chars.size(); ++b) {
    if (metrics_.glyphs[b] != 0) {
      chars[b] = windows1252Char(static_cast<std::uint8_t>(b)).value_or(u'\0');
    }
  }
  const std::string_view file = fileName(metrics_.file.path);
  pageFont_ = page::addFont(file, metrics_.pixelSize, chars, metrics_.advances);
}

WebFace::~WebFace() {
  if (pageFont_ != 0) page::removeFont(pageFont_);
}

}  // namespace platform::web
