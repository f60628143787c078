// Fonts: a logical font's cell height, face, weight and slant, the widths
// of the metric-compatible faces, one advance per byte with no kerning,
// and the bytes drawn as Windows-1252 characters.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <string>

#include "platform/gdi.h"
#include "platform/qt/metric_fonts.h"
#include "platform/qt/realised_face.h"
#include "platform/qt/windows_1252.h"

namespace platform::qt {
namespace {

using namespace win16;

struct Face {
  const char* name;
  BYTE pitchAndFamily;
  const char* standIn;
};
constexpr Face ARIAL{"Arial", VARIABLE_PITCH | FF_SWISS, "Liberation Sans"};
constexpr Face TIMES{"Times New Roman", VARIABLE_PITCH | FF_ROMAN, "Liberation Serif"};
constexpr Face COURIER{"Courier New", FIXED_PITCH | FF_MODERN, "Liberation Mono"};

FaceKey keyOf(const Face& face, INT height, INT weight = FW_NORMAL, BYTE italic = 0) {
  return FaceKey{face.name, height, weight, italic, face.pitchAndFamily};
}

std::int32_t widthOf(RealisedFace& face, const std::string& text) {
  return face.width({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureMetricFonts(); }
};

TEST_F(Fonts, CellHeightIsTheAskedHeightWithTheEmOfTheFacesOwnMetrics) {
  // The em sizes follow from each face's units per em and its OS/2 win
  // ascent and descent, rounded to whole pixels.
  struct Case {
    Face face;
    INT height;
    int em;
  };
  const Case cases[] = {
      {ARIAL, 16, 14}, {ARIAL, 40, 36},   {TIMES, 16, 14},
      {TIMES, 40, 36}, {COURIER, 16, 14}, {COURIER, 40, 35},
  };
  for (const Case& c : cases) {
    RealisedFace face(keyOf(c.face, c.height));
    SCOPED_TRACE(std::string(c.face.name) + " " + std::to_string(c.height));
    EXPECT_EQ(face.cellHeight(), c.height);
    EXPECT_EQ(face.pixelSize(), c.em);
    EXPECT_TRUE(face.rawFont().familyName() == QLatin1String(c.face.name) ||
                face.rawFont().familyName() == QLatin1String(c.face.standIn))
        << face.rawFont().familyName().toStdString();
    // The face's own cell at that em is the asked height, within rounding.
    EXPECT_NEAR(face.rawFont().ascent() + face.rawFont().descent(), c.height, 1.0);
    EXPECT_GT(face.ascent(), c.height / 2);
    EXPECT_LT(face.ascent(), c.height);
  }
}

TEST_F(Fonts, NegativeAndZeroHeights) {
  // A negative height is the em; the cell follows from it.
  RealisedFace byEm(keyOf(ARIAL, -14));
  EXPECT_EQ(byEm.pixelSize(), 14);
  EXPECT_EQ(byEm.cellHeight(), 16);
  RealisedFace byDefault(keyOf(ARIAL, 0));
  EXPECT_EQ(byDefault.cellHeight(), 16);
}

TEST_F(Fonts, WidthsAreWholeDesignAdvancesOfTheMetricFaces) {
  // The widths the original faces have at these sizes: advance widths of
  // 2048 units per em scaled to the em and rounded, one per byte.
  struct Case {
    Face face;
    INT height;
    INT weight;
    const char* text;
    std::int32_t width;
  };
  const Case cases[] = {
      {ARIAL, 16, FW_NORMAL, " ", 4},       // 569 units
      {ARIAL, 16, FW_NORMAL, "a", 8},       // 1139
      {ARIAL, 16, FW_NORMAL, "W", 13},      // 1933
      {ARIAL, 16, FW_NORMAL, "imi", 18},    // 455, 1706, 455
      {ARIAL, 16, FW_BOLD, "imi", 20},      // 569, 1821, 569
      {ARIAL, 40, FW_NORMAL, "a", 20},      // at em 36
      {COURIER, 16, FW_NORMAL, "aW ", 24},  // 1229 each
      {ARIAL, 16, FW_NORMAL, "", 0},
  };
  for (const Case& c : cases) {
    RealisedFace face(keyOf(c.face, c.height, c.weight));
    EXPECT_EQ(widthOf(face, c.text), c.width)
        << c.face.name << " " << c.height << " " << c.weight << " \"" << c.text << "\"";
  }
}

TEST_F(Fonts, NoKerningAndNoShaping) {
  RealisedFace face(keyOf(ARIAL, 40));
  for (const char* pair : {"AV", "To", "LT", "Ta", "fi", "ffl"}) {
    const std::string text(pair);
    std::int32_t sum = 0;
    for (char c : text) sum += widthOf(face, std::string(1, c));
    EXPECT_EQ(widthOf(face, text), sum) << pair;
  }
}

TEST_F(Fonts, BoldAndItalicTakeEffect) {
  for (const Face& f : {ARIAL, TIMES, COURIER}) {
    RealisedFace regular(keyOf(f, 16));
    RealisedFace bold(keyOf(f, 16, FW_BOLD));
    RealisedFace italic(keyOf(f, 16, FW_NORMAL, 1));
    EXPECT_LT(regular.rawFont().weight(), QFont::DemiBold) << f.name;
    EXPECT_GE(bold.rawFont().weight(), QFont::Bold) << f.name;
    EXPECT_EQ(regular.rawFont().style(), QFont::StyleNormal) << f.name;
    EXPECT_NE(italic.rawFont().style(), QFont::StyleNormal) << f.name;
    // Different glyphs, not the regular ones drawn again.
    EXPECT_NE(bold.rawFont().fontTable("glyf"), regular.rawFont().fontTable("glyf"))
        << f.name;
    EXPECT_NE(italic.rawFont().fontTable("glyf"), regular.rawFont().fontTable("glyf"))
        << f.name;
  }
}

TEST_F(Fonts, EverySizeOfAFaceDrawsAsItsFileLoadedAtThatSize) {
  // The faces of one file share the font Qt made of it at the first size
  // asked for; each size must draw exactly as the file set up afresh at
  // that size would.
  const std::string text = "Hamburgefonstiv & 0123456789 (\xE9\xC4\xDF) W@Qjy";
  for (const Face& f : {ARIAL, TIMES, COURIER}) {
    for (const INT weight : {FW_NORMAL, FW_BOLD}) {
      for (const BYTE italic : {BYTE{0}, BYTE{1}}) {
        for (const int height : {40, 16, 20, 24, 28, 32, 36, 12}) {
          RealisedFace face(keyOf(f, static_cast<INT>(height), weight, italic));
          SCOPED_TRACE(std::string(f.name) + " " + std::to_string(height) + " " +
                       std::to_string(weight) + " " + std::to_string(italic));
          ASSERT_TRUE(face.drawable());
          QFile file(QString::fromStdString(face.metrics().file.path));
          ASSERT_TRUE(file.open(QIODevice::ReadOnly));
          QRawFont fresh;
          fresh.loadFromData(file.readAll(), face.pixelSize(),
                             QFont::PreferDefaultHinting);
          ASSERT_TRUE(fresh.isValid());
          QList<quint32> glyphs;
          QList<QPointF> positions;
          int x = 0;
          for (const char c : text) {
            glyphs.push_back(face.glyph(static_cast<std::uint8_t>(c)));
            positions.push_back(QPointF(x, 0));
            x += face.advance(static_cast<std::uint8_t>(c));
          }
          const auto draw = [&](const QRawFont& font) {
            QImage image(x + 2 * height, 3 * height, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            QGlyphRun run;
            run.setRawFont(font);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            p.setPen(Qt::black);
            p.drawGlyphRun(QPointF(height, 2 * height), run);
            p.end();
            return image;
          };
          EXPECT_EQ(draw(face.rawFont()), draw(fresh));
        }
      }
    }
  }
}

TEST_F(Fonts, BytesAreWindows1252AndControlsTheMissingGlyph) {
  struct Case {
    std::uint8_t byte;
    std::optional<char16_t> character;
  };
  const Case cases[] = {
      {0x00, std::nullopt}, {0x01, std::nullopt}, {0x09, std::nullopt},
      {0x1F, std::nullopt}, {0x7F, std::nullopt}, {0x81, std::nullopt},
      {0x8D, std::nullopt}, {0x8F, std::nullopt}, {0x90, std::nullopt},
      {0x9D, std::nullopt}, {0x20, u' '},         {0x41, u'A'},
      {0x7E, u'~'},         {0x80, u'\u20AC'},    {0x85, u'\u2026'},
      {0x8A, u'\u0160'},    {0x91, u'\u2018'},    {0x94, u'\u201D'},
      {0x96, u'\u2013'},    {0x99, u'\u2122'},    {0x9F, u'\u0178'},
      {0xA0, u'\u00A0'},    {0xE9, u'\u00E9'},    {0xFF, u'\u00FF'},
  };
  RealisedFace face(keyOf(ARIAL, 16));
  for (const Case& c : cases) {
    EXPECT_EQ(windows1252Char(c.byte), c.character) << int{c.byte};
    if (c.character) {
      const QChar ch(*c.character);
      quint32 expected = 0;
      int count = 1;
      face.rawFont().glyphIndexesForChars(&ch, 1, &expected, &count);
      EXPECT_NE(expected, 0u) << int{c.byte};
      EXPECT_EQ(face.glyph(c.byte), expected) << int{c.byte};
    } else {
      EXPECT_EQ(face.glyph(c.byte), 0u) << int{c.byte};
      EXPECT_EQ(face.advance(c.byte), face.advance(0)) << int{c.byte};
    }
  }
  // The euro sign has the advance of its own glyph (1139 units), not that
  // of the missing-glyph box.
  EXPECT_EQ(face.advance(0x80), 8);
}

TEST_F(Fonts, FacesThatAreNotInstalledUseTheirStandIns) {
  const QStringList families = QFontDatabase::families();
  for (const Face& f : {ARIAL, TIMES, COURIER}) {
    const QString family = familyForFace(QLatin1String(f.name));
    if (families.contains(QLatin1String(f.name), Qt::CaseInsensitive)) {
      EXPECT_EQ(family, QLatin1String(f.name));
    } else {
      EXPECT_EQ(family, QLatin1String(f.standIn));
    }
  }
  EXPECT_EQ(familyForFace(QStringLiteral("No Such Face")),
            QStringLiteral("No Such Face"));
}

}  // namespace
}  // namespace platform::qt
