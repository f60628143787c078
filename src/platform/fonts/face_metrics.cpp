#include "platform/fonts/face_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gdi.h"

namespace platform {

namespace {

// A cell height of 0 asks for the platform's default size.
constexpr int DEFAULT_CELL_HEIGHT = 16;
// Beyond this the rasterisers would only burn memory on glyph images that
// no window can show.
constexpr int MAX_PIXEL_SIZE = 2048;

int roundToInt(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

FaceMetrics metricsOf(const FaceKey& key, const FontFile& file, const FaceDesign& d) {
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

FaceRequest faceRequestOf(const FaceKey& key) {
  FaceRequest request;
  request.face = key.face;
  request.pitchAndFamily = key.pitchAndFamily;
  request.weight = fontWeightOf(key.weight);
  request.slant = key.italic != 0 ? FontSlant::Italic : FontSlant::Upright;
  return request;
}

}  // namespace platform
