// The one source of face metrics: which file draws a face, the em that makes
// its cell the asked height, and one whole-pixel advance per byte.
#include "platform/fonts/face_metrics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/fonts/code_page_1252.h"
#include "platform/fonts/face_library.h"
#include "platform/fonts/font_files.h"
#include "platform/gdi.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace win16;

constexpr const char* CORE_FONTS = "/usr/share/fonts/truetype/msttcorefonts/";
constexpr const char* LIBERATION2 = "/usr/share/fonts/truetype/liberation2/";

// The file that the rule must pick: the face's own where the core fonts are
// installed, else the Liberation stand-in that the set-up installs.
std::string expectedFile(const std::string& own, const std::string& standIn) {
  const std::string ownPath = CORE_FONTS + own;
  return fs::exists(ownPath) ? ownPath : LIBERATION2 + standIn;
}

TEST(FontFiles, EachFaceAndStyleHasItsOwnPackagedFile) {
  const struct {
    const char* face;
    FontWeight weight;
    FontSlant slant;
    std::string file;
  } cases[] = {
      {"Arial", FontWeight::Regular, FontSlant::Upright,
       expectedFile("Arial.ttf", "LiberationSans-Regular.ttf")},
      {"Arial", FontWeight::Bold, FontSlant::Upright,
       expectedFile("Arial_Bold.ttf", "LiberationSans-Bold.ttf")},
      {"Arial", FontWeight::Regular, FontSlant::Italic,
       expectedFile("Arial_Italic.ttf", "LiberationSans-Italic.ttf")},
      {"Arial", FontWeight::Bold, FontSlant::Italic,
       expectedFile("Arial_Bold_Italic.ttf", "LiberationSans-BoldItalic.ttf")},
      {"Times New Roman", FontWeight::Regular, FontSlant::Upright,
       expectedFile("Times_New_Roman.ttf", "LiberationSerif-Regular.ttf")},
      {"times new roman", FontWeight::Bold, FontSlant::Italic,
       expectedFile("Times_New_Roman_Bold_Italic.ttf", "LiberationSerif-BoldItalic.ttf")},
      {"Courier New", FontWeight::Regular, FontSlant::Upright,
       expectedFile("Courier_New.ttf", "LiberationMono-Regular.ttf")},
      {"COURIER NEW", FontWeight::Bold, FontSlant::Upright,
       expectedFile("Courier_New_Bold.ttf", "LiberationMono-Bold.ttf")},
  };
  for (const auto& c : cases) {
    const FontFile file = fontFileFor(FaceRequest{c.face, 0, c.weight, c.slant});
    EXPECT_EQ(file.path, c.file) << c.face;
    EXPECT_EQ(file.index, 0);
  }
}

// A logical font without a face name, or with one that nothing installed
// draws, gets the face of its family and pitch, as the font mapper gave it.
TEST(FontFiles, FamiliesStandInForMissingNames) {
  const auto fileOf = [](std::string_view face, BYTE pitchAndFamily) {
    return fontFileFor(FaceRequest{face, pitchAndFamily}).path;
  };
  const std::string arial = fileOf("Arial", 0);
  const std::string times = fileOf("Times New Roman", 0);
  const std::string courier = fileOf("Courier New", 0);
  EXPECT_EQ(fileOf("", VARIABLE_PITCH | FF_ROMAN), times);
  EXPECT_EQ(fileOf("", FF_MODERN), courier);
  EXPECT_EQ(fileOf("", FIXED_PITCH), courier);
  EXPECT_EQ(fileOf("", VARIABLE_PITCH | FF_SWISS), arial);
  EXPECT_EQ(fileOf("", 0), arial);
  EXPECT_EQ(fileOf("No Such Face", FF_ROMAN), times);
  EXPECT_EQ(fileOf("No Such Face", FF_SWISS), arial);
  EXPECT_EQ(faceForFamily(FF_MODERN), "Courier New");
}

// Other installed faces are found through fontconfig.
TEST(FontFiles, OtherFacesComeFromFontconfig) {
  const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  ASSERT_TRUE(fs::exists(dejaVu)) << "scripts/setup.sh installs fonts-dejavu-core";
  EXPECT_EQ(fontFileFor(FaceRequest{"DejaVu Sans", 0}).path, dejaVu);
}

FaceMetrics metricsOf(FaceLibrary& library, const char* face, INT height,
                      INT weight = FW_NORMAL, BYTE italic = 0) {
  return library.realise(FaceKey{face, static_cast<std::int16_t>(height),
                                 static_cast<std::int16_t>(weight), italic, 0});
}

std::int32_t widthOf(const FaceMetrics& m, const std::string& text) {
  return m.width({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(FaceMetrics, CellHeightIsTheAskedHeightWithTheEmOfTheFacesOwnMetrics) {
  // The em follows from the face's units per em and its OS/2 win ascent and
  // descent; a negative height is the em itself, 0 the default cell.
  FaceLibrary library;
  const struct {
    const char* face;
    INT height;
    int em;
    int cell;
  } cases[] = {
      {"Arial", 16, 14, 16},           {"Arial", 40, 36, 40},
      {"Times New Roman", 16, 14, 16}, {"Courier New", 40, 35, 40},
      {"Arial", -14, 14, 16},          {"Arial", 0, 14, 16},
  };
  for (const auto& c : cases) {
    const FaceMetrics m = metricsOf(library, c.face, c.height);
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
    EXPECT_EQ(m.pixelSize, c.em);
    EXPECT_EQ(m.cellHeight, c.cell);
    EXPECT_GT(m.ascent, c.cell / 2);
    EXPECT_LT(m.ascent, c.cell);
    EXPECT_GE(m.underlineThickness, 1);
    EXPECT_GT(m.strikeOutOffset, 0);
  }
}

TEST(FaceMetrics, WidthsAreWholeDesignAdvancesWithoutKerning) {
  // Advance widths of 2048 units per em scaled to the em and rounded, one
  // per byte.
  FaceLibrary library;
  const struct {
    const char* face;
    INT height;
    INT weight;
    const char* text;
    std::int32_t width;
  } cases[] = {
      {"Arial", 16, FW_NORMAL, " ", 4},           // 569 units
      {"Arial", 16, FW_NORMAL, "a", 8},           // 1139
      {"Arial", 16, FW_NORMAL, "W", 13},          // 1933
      {"Arial", 16, FW_NORMAL, "imi", 18},        // 455, 1706, 455
      {"Arial", 16, FW_BOLD, "imi", 20},          // 569, 1821, 569
      {"Arial", 40, FW_NORMAL, "a", 20},          // at em 36
      {"Arial", 40, FW_NORMAL, "AVAV", 4 * 24},   // no kerning pairs
      {"Courier New", 16, FW_NORMAL, "aW ", 24},  // 1229 each
      {"Arial", 16, FW_NORMAL, "", 0},
      {"Arial", 16, FW_NORMAL, "\x80", 8},  // the euro sign's own glyph
  };
  for (const auto& c : cases) {
    EXPECT_EQ(widthOf(metricsOf(library, c.face, c.height, c.weight), c.text), c.width)
        << c.face << " " << c.height << " " << c.weight << " \"" << c.text << "\"";
  }
}

TEST(FaceMetrics, BytesWithoutACharacterAreTheMissingGlyph) {
  FaceLibrary library;
  const FaceMetrics m = metricsOf(library, "Arial", 16);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (windows1252Char(byte)) {
      EXPECT_NE(m.glyphs[byte], 0u) << b;
    } else {
      EXPECT_EQ(m.glyphs[byte], 0u) << b;
      EXPECT_EQ(m.advances[byte], m.advances[0]) << b;
    }
  }
}

TEST(FaceMetrics, BoldAndItalicAreFilesOfTheirOwn) {
  FaceLibrary library;
  for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
    const FaceMetrics regular = metricsOf(library, face, 16);
    const FaceMetrics bold = metricsOf(library, face, 16, FW_BOLD);
    const FaceMetrics semiBold = metricsOf(library, face, 16, 600);
    const FaceMetrics italic = metricsOf(library, face, 16, FW_NORMAL, 1);
    EXPECT_NE(bold.file, regular.file) << face;
    EXPECT_EQ(semiBold.file, bold.file) << face;
    EXPECT_NE(italic.file, regular.file) << face;
    EXPECT_NE(italic.file, bold.file) << face;
  }
}

TEST(FaceMetrics, FaceNamesAreReadUpToTheirNul) {
  LOGFONT lf{};
  lf.lfHeight = 16;
  std::memcpy(lf.lfFaceName, "Courier New\0junk", 16);
  EXPECT_EQ(faceKeyOf(lf).face, "Courier New");
  std::memset(lf.lfFaceName, 'x', sizeof lf.lfFaceName);  // no NUL at all
  EXPECT_EQ(faceKeyOf(lf).face.size(), sizeof lf.lfFaceName);
}

}  // namespace
}  // namespace platform
