// What a host asks of the font files, and what they answer: a face by name,
// family and style, and the file that draws it. The rule that picks the file
// is in font_files.h; the names and families here need no file at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct FontFile {
  std::string path;  // empty: no file draws the face
  int index = 0;     // the face within a collection file
  friend bool operator==(const FontFile&, const FontFile&) = default;
};

enum class FontWeight : std::uint8_t { Regular, Bold };
// The file's weight that draws a logical font's weight: the weights from
// semi-bold up are drawn by the bold file.
FontWeight fontWeightOf(int weight);
enum class FontSlant : std::uint8_t { Upright, Italic };

struct FaceRequest {
  std::string_view face;  // the face name; empty for the family's own face
  std::uint8_t pitchAndFamily = 0;
  FontWeight weight = FontWeight::Regular;
  FontSlant slant = FontSlant::Upright;
};

// The face that an empty or unknown name stands for, by the logical font's
// family and pitch: "Times New Roman", "Courier New" or "Arial".
std::string_view faceForFamily(std::uint8_t pitchAndFamily);

}  // namespace platform
