// Which font file draws a face. Every host that uses real fonts opens the
// files this rule names, so that they all measure the same advances and lay
// a page out alike.
//
// The rule: a document's three faces (Arial, Times New Roman, Courier New,
// each regular, bold, italic and bold italic) are the packaged files of the
// faces themselves where installed, else of their metric-compatible
// stand-ins (Liberation Sans, Serif and Mono), looked for where Debian's
// packages put them. Only a face found in none of those places, or a face
// of another name, is asked of fontconfig; its answer is kept for the rest
// of the process, because its start-up costs as much as drawing a page.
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

FontFile fontFileFor(const FaceRequest& request);

}  // namespace platform
