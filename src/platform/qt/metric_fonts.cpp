#include "platform/qt/metric_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QStringList>
#include <array>

namespace platform::qt {

namespace {

struct StandIn {
  const char* face;
  const char* family;
  const char* filePrefix;
};

constexpr std::array<StandIn, 3> STAND_INS = {{
    {"Arial", "Liberation Sans", "LiberationSans-"},
    {"Times New Roman", "Liberation Serif", "LiberationSerif-"},
    {"Courier New", "Liberation Mono", "LiberationMono-"},
}};

// Newer files first: version 2 of the Liberation faces matches the widths
// of the originals more closely.
constexpr std::array<const char*, 2> FONT_DIRS = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/liberation",
};

bool installed(const QStringList& families, const QString& family) {
  return families.contains(family, Qt::CaseInsensitive);
}

}  // namespace

QString familyForFace(const QString& face) {
  const QStringList families = QFontDatabase::families();
  if (installed(families, face)) return face;
  for (const StandIn& s : STAND_INS) {
    if (face.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0 &&
        installed(families, QLatin1String(s.family))) {
      return QLatin1String(s.family);
    }
  }
  return face;
}

bool ensureMetricFonts() {
  bool complete = true;
  for (const StandIn& s : STAND_INS) {
    const QStringList families = QFontDatabase::families();
    if (installed(families, QLatin1String(s.face)) ||
        installed(families, QLatin1String(s.family))) {
      continue;
    }
    bool loaded = false;
    for (const char* dirName : FONT_DIRS) {
      const QDir dir{QString::fromLatin1(dirName)};
      const QStringList files =
          dir.entryList({QLatin1String(s.filePrefix) + QLatin1String("*.ttf")},
                        QDir::Files, QDir::Name);
      for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0) loaded = true;
      }
      if (loaded) break;
    }
    complete = complete && loaded;
  }
  return complete;
}

}  // namespace platform::qt
