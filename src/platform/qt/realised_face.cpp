#include "platform/qt/realised_face.h"

#include <QByteArray>
#include <QChar>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/gdi.h"
#include "platform/qt/metric_fonts.h"
#include "platform/qt/windows_1252.h"

namespace platform::qt {

namespace {

// A cell height of 0 asks for the platform's default size.
constexpr int kDefaultCellHeight = 16;
// Beyond this the rasteriser would only burn memory on glyph images that no
// window can show.
constexpr int kMaxPixelSize = 2048;
// The size at which a face without design metrics is opened to read its
// ascent and descent.
constexpr int kProbePixelSize = 100;
// Ascent plus descent per em of the common faces, near enough that most
// faces are opened at their final size straight away.
constexpr double kTypicalCellPerEm = 1.15;

int bigEndian16(const QByteArray& table, int offset, bool isSigned) {
  const auto hi = static_cast<unsigned char>(table[offset]);
  const auto lo = static_cast<unsigned char>(table[offset + 1]);
  const int value = (hi << 8) | lo;
  return isSigned && value >= 0x8000 ? value - 0x10000 : value;
}

std::optional<DesignMetrics> designMetricsOf(const QRawFont& raw) {
  const QByteArray os2 = raw.fontTable("OS/2");
  constexpr int kStrikeOutSize = 26, kStrikeOutPosition = 28;
  constexpr int kWinAscent = 74, kWinDescent = 76;
  if (os2.size() < kWinDescent + 2 || raw.unitsPerEm() <= 0) return std::nullopt;
  DesignMetrics m;
  m.unitsPerEm = static_cast<int>(std::lround(raw.unitsPerEm()));
  m.winAscent = bigEndian16(os2, kWinAscent, false);
  m.winDescent = bigEndian16(os2, kWinDescent, false);
  m.strikeOutSize = bigEndian16(os2, kStrikeOutSize, true);
  m.strikeOutPosition = bigEndian16(os2, kStrikeOutPosition, true);
  if (m.winAscent + m.winDescent <= 0) return std::nullopt;
  return m;
}

QFont::StyleHint styleHintOf(std::uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case win16::FF_ROMAN:
      return QFont::Serif;
    case win16::FF_SWISS:
      return QFont::SansSerif;
    case win16::FF_MODERN:
      return QFont::Monospace;
    case 0x40:  // script
      return QFont::Cursive;
    case 0x50:  // decorative
      return QFont::Decorative;
    default:
      return (pitchAndFamily & 0x03) == win16::FIXED_PITCH ? QFont::Monospace
                                                           : QFont::AnyStyle;
  }
}

// Without a face name the platform picked a face by its family.
QString faceForHint(QFont::StyleHint hint) {
  switch (hint) {
    case QFont::Serif:
      return QStringLiteral("Times New Roman");
    case QFont::Monospace:
      return QStringLiteral("Courier New");
    default:
      return QStringLiteral("Arial");
  }
}

int roundToInt(double v) { return static_cast<int>(std::lround(v)); }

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

QString faceNameOf(const win16::LOGFONT& lf) {
  QString name;
  for (char c : faceKeyOf(lf).face) {
    const auto ch = windows1252Char(static_cast<std::uint8_t>(c));
    if (ch) name.append(QChar(*ch));
  }
  return name;
}

RealisedFace::RealisedFace(const FaceKey& key, FaceDesigns* designs) {
  QString face;
  for (char c : key.face) {
    const auto ch = windows1252Char(static_cast<std::uint8_t>(c));
    if (ch) face.append(QChar(*ch));
  }
  const QFont::StyleHint hint = styleHintOf(key.pitchAndFamily);
  if (face.isEmpty()) face = faceForHint(hint);

  font_.setFamilies({familyForFace(face)});
  font_.setStyleHint(hint);
  if ((key.pitchAndFamily & 0x03) == win16::FIXED_PITCH) font_.setFixedPitch(true);
  const int weight = key.weight <= 0 ? win16::FW_NORMAL : std::min<int>(key.weight, 1000);
  font_.setWeight(static_cast<QFont::Weight>(weight));
  font_.setItalic(key.italic != 0);
  font_.setKerning(false);

  // The em size for a cell per em; a negative height is the em size itself.
  const auto pixelSizeFor = [&key](double cellPerEm) {
    const int cell = key.height == 0 ? kDefaultCellHeight : key.height;
    const int size =
        key.height < 0 ? -static_cast<int>(key.height) : roundToInt(cell / cellPerEm);
    return std::clamp(size, 1, kMaxPixelSize);
  };

  FaceKey designKey = key;
  designKey.height = 0;
  const auto known = designs ? designs->find(designKey) : FaceDesigns::iterator{};
  FaceDesign faceDesign;
  QRawFont opened;
  if (designs && known != designs->end()) {
    faceDesign = known->second;
  } else {
    // The face is opened at once at the size that a cell per em of its
    // family, or a typical one, gives; its own design metrics then tell
    // whether that was the size, and it is opened again only when not.
    double guess = kTypicalCellPerEm;
    if (designs) {
      for (const auto& [other, otherDesign] : *designs) {
        if (other.face == key.face && other.pitchAndFamily == key.pitchAndFamily) {
          guess = otherDesign.cellPerEm;
          break;
        }
      }
    }
    font_.setPixelSize(pixelSizeFor(guess));
    opened = QRawFont::fromFont(font_);
    faceDesign.metrics = designMetricsOf(opened);
    if (faceDesign.metrics) {
      // Ascent plus descent per em, from the OS/2 table.
      faceDesign.cellPerEm = static_cast<double>(faceDesign.metrics->winAscent +
                                                 faceDesign.metrics->winDescent) /
                             faceDesign.metrics->unitsPerEm;
      if (pixelSizeFor(faceDesign.cellPerEm) != pixelSizeFor(guess)) opened = QRawFont();
    } else {
      // Without that table, from what the font engine reports at the probe
      // size.
      opened = QRawFont();
      font_.setPixelSize(kProbePixelSize);
      const QRawFont probe = QRawFont::fromFont(font_);
      if (probe.isValid()) {
        faceDesign.cellPerEm = (probe.ascent() + probe.descent()) / kProbePixelSize;
      }
    }
    if (faceDesign.cellPerEm <= 0.0) faceDesign.cellPerEm = 1.0;
    if (designs) designs->emplace(designKey, faceDesign);
  }
  const std::optional<DesignMetrics>& design = faceDesign.metrics;
  const double cellPerEm = faceDesign.cellPerEm;

  // A positive height is the cell height; a negative one the em size.
  pixelSize_ = pixelSizeFor(cellPerEm);
  if (key.height < 0) {
    cellHeight_ = std::max(1, roundToInt(-static_cast<int>(key.height) * cellPerEm));
  } else {
    cellHeight_ = key.height == 0 ? kDefaultCellHeight : key.height;
  }

  font_.setPixelSize(pixelSize_);
  rawFont_ = opened.isValid() ? opened : QRawFont::fromFont(font_);

  const double scale =
      design ? static_cast<double>(pixelSize_) / design->unitsPerEm : 0.0;
  ascent_ = design ? roundToInt(design->winAscent * scale)
                   : roundToInt(rawFont_.isValid() ? rawFont_.ascent() : cellHeight_);
  ascent_ = std::clamp(ascent_, 0, cellHeight_);

  if (rawFont_.isValid()) {
    underlineThickness_ = std::max(1, roundToInt(rawFont_.lineThickness()));
    underlineOffset_ = std::max(1, roundToInt(rawFont_.underlinePosition()));
  }
  if (design && design->strikeOutSize > 0) {
    strikeOutThickness_ = std::max(1, roundToInt(design->strikeOutSize * scale));
    strikeOutOffset_ = roundToInt(design->strikeOutPosition * scale);
  } else {
    strikeOutThickness_ = underlineThickness_;
    strikeOutOffset_ = roundToInt(ascent_ / 3.0);
  }
}

void RealisedFace::fillTables() {
  if (tablesFilled_) return;
  tablesFilled_ = true;
  if (!rawFont_.isValid()) return;
  for (int b = 0; b < 256; ++b) {
    const auto ch = windows1252Char(static_cast<std::uint8_t>(b));
    quint32 glyph = 0;  // the missing-glyph box
    if (ch) {
      const QChar qc(*ch);
      int count = 1;
      if (!rawFont_.glyphIndexesForChars(&qc, 1, &glyph, &count) || count != 1) glyph = 0;
    }
    glyphs_[static_cast<std::size_t>(b)] = glyph;
  }
}

void RealisedFace::learnAdvance(std::uint8_t byte) {
  advanceKnown_[byte] = true;
  if (!rawFont_.isValid()) return;
  QPointF advance;
  rawFont_.advancesForGlyphIndexes(&glyphs_[byte], &advance, 1,
                                   QRawFont::UseDesignMetrics);
  advances_[byte] = std::max(0, roundToInt(advance.x()));
}

std::int32_t RealisedFace::width(std::span<const std::uint8_t> bytes) {
  std::int64_t sum = 0;
  for (std::uint8_t b : bytes) sum += advance(b);
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace platform::qt
