// The metric-compatible faces where fontconfig knows no fonts at all (a
// thumbnailer's sandbox): the host loads the installed Liberation files
// itself, and the three faces measure as they do on a desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <memory>

#include "platform/gdi.h"
#include "platform/qt/metric_fonts.h"
#include "platform/qt/realised_face.h"
#include "qt_warnings.h"

namespace platform::qt {
namespace {

using namespace win16;

TEST(MetricFontsSandbox, InstalledFilesStandInForTheFaces) {
  const QStringList before = QFontDatabase::families();
  for (const char* family : {"Liberation Sans", "Liberation Serif", "Liberation Mono"}) {
    ASSERT_FALSE(before.contains(QLatin1String(family))) << "fontconfig is not empty";
  }
  ASSERT_TRUE(ensureMetricFonts());

  struct Case {
    const char* face;
    BYTE pitchAndFamily;
    const char* family;
    int em;        // at a cell of 16
    int widthOfA;  // "a" at that em
  };
  const Case cases[] = {
      {"Arial", VARIABLE_PITCH | FF_SWISS, "Liberation Sans", 14, 8},
      {"Times New Roman", VARIABLE_PITCH | FF_ROMAN, "Liberation Serif", 14, 6},
      {"Courier New", FIXED_PITCH | FF_MODERN, "Liberation Mono", 14, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(familyForFace(QLatin1String(c.face)), QLatin1String(c.family));
    RealisedFace face(FaceKey{c.face, 16, FW_NORMAL, 0, c.pitchAndFamily});
    EXPECT_EQ(face.rawFont().familyName(), QLatin1String(c.family));
    EXPECT_EQ(face.pixelSize(), c.em) << c.face;
    const std::uint8_t a[] = {'a'};
    EXPECT_EQ(face.width(a), c.widthOfA) << c.face;
    RealisedFace bold(FaceKey{c.face, 16, FW_BOLD, 0, c.pitchAndFamily});
    EXPECT_GE(bold.rawFont().weight(), QFont::Bold) << c.face;
  }
}

}  // namespace
}  // namespace platform::qt

int main(int argc, char** argv) {
  // A fontconfig that knows no font directory.
  QTemporaryDir config;
  if (!config.isValid()) return 1;
  QFile file(config.filePath(QStringLiteral("fonts.conf")));
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
             QFile::encodeName(config.filePath(QStringLiteral("cache"))) +
             "</cachedir></fontconfig>\n");
  file.close();
  qputenv("FONTCONFIG_FILE", QFile::encodeName(file.fileName()));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(config.path()));
  }
  ::testing::InitGoogleTest(&argc, argv);
  platform::qt::test::failOnQtWarnings();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
