#include "platform/fonts/face_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "platform/fonts/code_page_1252.h"
#include "platform/gdi.h"

namespace platform {

namespace {

// A cell height of 0 asks for the platform's default size.
constexpr int DEFAULT_CELL_HEIGHT = 16;
// Beyond this the rasterisers would only burn memory on glyph images that
// no window can show.
constexpr int MAX_PIXEL_SIZE = 2048;

int roundToInt(double v) { return static_cast<int>(std::lround(v)); }

// What a font file tells once, the same for every size of it: its design
// metrics in font units and the advance of each byte's glyph.
struct FileDesign {
  bool valid = false;
  int unitsPerEm = 0;
  int ascent = 0;             // the OS/2 table's win ascent and descent, which the
  int descent = 0;            // original platform's rasteriser took its cell from
  int underlinePosition = 0;  // of the line's centre, above the baseline
  int underlineThickness = 0;
  int strikeOutSize = 0;
  int strikeOutPosition = 0;
  std::array<std::uint32_t, 256> glyphs{};
  std::array<int, 256> advances{};
};

FileDesign readDesign(FT_Face face) {
  FileDesign d;
  if (face == nullptr || face->units_per_EM == 0) return d;
  d.unitsPerEm = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF &&
      os2->usWinAscent + os2->usWinDescent > 0) {
    d.ascent = os2->usWinAscent;
    d.descent = os2->usWinDescent;
    d.strikeOutSize = os2->yStrikeoutSize;
    d.strikeOutPosition = os2->yStrikeoutPosition;
  } else {
    // Without that table, the horizontal header's.
    d.ascent = face->ascender;
    d.descent = -face->descender;
  }
  if (d.ascent + d.descent <= 0) d.ascent = d.unitsPerEm;
  d.underlinePosition = face->underline_position;
  d.underlineThickness = face->underline_thickness;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  for (int b = 0; b < 256; ++b) {
    const auto ch = windows1252Char(static_cast<std::uint8_t>(b));
    const FT_UInt glyph = ch ? FT_Get_Char_Index(face, *ch) : 0;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    d.glyphs[static_cast<std::size_t>(b)] = glyph;
    d.advances[static_cast<std::size_t>(b)] = static_cast<int>(advance);
  }
  d.valid = true;
  return d;
}

FaceMetrics metricsAt(const FaceKey& key, const FontFile& file, const FileDesign& d) {
  FaceMetrics m;
  m.file = file;
  const double cellPerEm =
      d.valid ? static_cast<double>(d.ascent + d.descent) / d.unitsPerEm : 1.0;
  // A positive height is the cell height; a negative one the em size.
  const int cell = key.height == 0 ? DEFAULT_CELL_HEIGHT : key.height;
  m.pixelSize = std::clamp(
      key.height < 0 ? -static_cast<int>(key.height) : roundToInt(cell / cellPerEm), 1,
      MAX_PIXEL_SIZE);
  m.cellHeight = key.height < 0
                     ? std::max(1, roundToInt(-static_cast<int>(key.height) * cellPerEm))
                     : cell;
  if (!d.valid) {
    m.file = {};
    m.ascent = m.cellHeight;
    return m;
  }
  const double scale = static_cast<double>(m.pixelSize) / d.unitsPerEm;
  m.ascent = std::clamp(roundToInt(d.ascent * scale), 0, m.cellHeight);
  m.underlineThickness = std::max(1, roundToInt(d.underlineThickness * scale));
  m.underlineOffset = std::max(1, roundToInt(-d.underlinePosition * scale));
  if (d.strikeOutSize > 0) {
    m.strikeOutThickness = std::max(1, roundToInt(d.strikeOutSize * scale));
    m.strikeOutOffset = roundToInt(d.strikeOutPosition * scale);
  } else {
    m.strikeOutThickness = m.underlineThickness;
    m.strikeOutOffset = roundToInt(m.ascent / 3.0);
  }
  m.glyphs = d.glyphs;
  for (std::size_t b = 0; b < 256; ++b) {
    m.advances[b] = std::max(0, roundToInt(d.advances[b] * scale));
  }
  return m;
}

}  // namespace

FaceKey faceKeyOf(const win16::LOGFONT& lf) {
  FaceKey key;
  const std::size_t length = strnlen(lf.lfFaceName, sizeof lf.lfFaceName);
  key.face.assign(lf.lfFaceName, length);
  key.height = lf.lfHeight;
  key.weight = lf.lfWeight;
  key.italic = lf.lfItalic != 0 ? 1 : 0;
  key.pitchAndFamily = lf.lfPitchAndFamily;
  return key;
}

std::int32_t FaceMetrics::width(std::span<const std::uint8_t> bytes) const {
  std::int64_t sum = 0;
  for (std::uint8_t b : bytes) sum += advances[b];
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

struct FaceLibrary::Files {
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, FileDesign> designs;

  Files() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~Files() {
    if (library != nullptr) FT_Done_FreeType(library);
  }

  const FileDesign& design(const FontFile& file) {
    const auto key = std::make_pair(file.path, file.index);
    if (const auto it = designs.find(key); it != designs.end()) return it->second;
    FileDesign d;
    FT_Face face = nullptr;
    if (library != nullptr && !file.path.empty() &&
        FT_New_Face(library, file.path.c_str(), file.index, &face) == 0) {
      d = readDesign(face);
      FT_Done_Face(face);
    }
    return designs.emplace(key, d).first->second;
  }
};

FaceLibrary::FaceLibrary() : files_(std::make_unique<Files>()) {}

FaceLibrary::~FaceLibrary() = default;

FaceMetrics FaceLibrary::realise(const FaceKey& key) {
  FaceRequest request;
  request.face = key.face;
  request.pitchAndFamily = key.pitchAndFamily;
  // The weights from semi-bold up are drawn by the bold file.
  request.weight = key.weight > 550 ? FontWeight::Bold : FontWeight::Regular;
  request.slant = key.italic != 0 ? FontSlant::Italic : FontSlant::Upright;
  const FontFile file = fontFileFor(request);
  return metricsAt(key, file, files_->design(file));
}

}  // namespace platform
