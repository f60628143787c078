// The table that the build made of the faces' font units measures exactly
// as the installed font files read with FreeType: every byte, face, style
// and height, so that a host built on the table cannot drift from the
// hosts that read the files.
#include "platform/fonts/face_design_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fonts/face_library.h"

namespace platform {
namespace {

// The faces of the document, with the pitch and family that the renderer
// gives each, and a name that no file has, which stands for its family's face.
constexpr struct {
  const char* face;
  std::uint8_t pitchAndFamily;
} FACES[] = {
    {"Arial", 34},        {"Times New Roman", 18},
    {"Courier New", 49},  {"", 18},
    {"No Such Face", 34}, {"No Such Face", 18},
    {"No Such Face", 49}, {"courier new", 49},
};

TEST(FaceDesignTable, HoldsEveryStyleOfTheThreeFacesFromTheirFiles) {
  const std::span<const FaceDesignEntry> table = builtFaceDesigns();
  ASSERT_EQ(table.size(), 12u);
  for (const FaceDesignEntry& entry : table) {
    SCOPED_TRACE(std::string(entry.face) + " in " + std::string(entry.file));
    const FontFile file =
        fontFileFor(FaceRequest{entry.face, 0, entry.weight, entry.slant});
    EXPECT_EQ(entry.file, file.path);
    EXPECT_EQ(entry.index, file.index);
    EXPECT_TRUE(entry.design.valid);
  }
}

TEST(FaceDesignTable, MeasuresAsTheFontFilesDoAtEveryHeight) {
  FaceLibrary library;
  int compared = 0;
  for (const auto& face : FACES) {
    for (const int weight : {400, 700}) {
      for (const int italic : {0, 1}) {
        // The renderer asks for 16 and the headings' 20 to 40; the rest of
        // the range is cheap, and negative heights are em sizes.
        for (int height = -64; height <= 64; ++height) {
          FaceKey key;
          key.face = face.face;
          key.height = static_cast<std::int16_t>(height);
          key.weight = static_cast<std::int16_t>(weight);
          key.italic = static_cast<std::uint8_t>(italic);
          key.pitchAndFamily = face.pitchAndFamily;
          const FaceMetrics fromFiles = library.realise(key);
          const FaceMetrics fromTable = tableMetrics(key, builtFaceDesigns());
          ASSERT_FALSE(fromFiles.file.path.empty());
          if (fromTable == fromFiles) {
            ++compared;
            continue;
          }
          // Where they differ, say which field and byte.
          SCOPED_TRACE(std::string("'") + face.face + "' weight " +
                       std::to_string(weight) + " italic " + std::to_string(italic) +
                       " height " + std::to_string(height));
          EXPECT_EQ(fromTable.file, fromFiles.file);
          EXPECT_EQ(fromTable.pixelSize, fromFiles.pixelSize);
          EXPECT_EQ(fromTable.cellHeight, fromFiles.cellHeight);
          EXPECT_EQ(fromTable.ascent, fromFiles.ascent);
          EXPECT_EQ(fromTable.underlineOffset, fromFiles.underlineOffset);
          EXPECT_EQ(fromTable.underlineThickness, fromFiles.underlineThickness);
          EXPECT_EQ(fromTable.strikeOutOffset, fromFiles.strikeOutOffset);
          EXPECT_EQ(fromTable.strikeOutThickness, fromFiles.strikeOutThickness);
          for (int b = 0; b < 256; ++b) {
            EXPECT_EQ(fromTable.advances[b], fromFiles.advances[b]) << "byte " << b;
            EXPECT_EQ(fromTable.glyphs[b], fromFiles.glyphs[b]) << "byte " << b;
          }
          return;
        }
      }
    }
  }
  EXPECT_EQ(compared, 8 * 2 * 2 * 129);
}

TEST(FaceDesignTable, AnEmptyTableMeasuresNothing) {
  FaceKey key;
  key.face = "Arial";
  key.height = 16;
  const FaceMetrics m = tableMetrics(key, {});
  EXPECT_TRUE(m.file.path.empty());
  EXPECT_EQ(m.cellHeight, 16);
  EXPECT_EQ(m.width(std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>("abc"), 3)),
            0);
}

}  // namespace
}  // namespace platform
