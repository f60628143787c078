#include "platform/qt/realised_face.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <map>
#include <string>

namespace platform::qt {

namespace {

// The bytes of each font file, read once: a face at each of its sizes is a
// raw font over the same bytes.
const QByteArray& fileBytes(const std::string& path) {
  static std::map<std::string, QByteArray> files;
  if (const auto it = files.find(path); it != files.end()) return it->second;
  QFile file(QString::fromStdString(path));
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  return files.emplace(path, std::move(bytes)).first->second;
}

FaceLibrary& processLibrary() {
  static FaceLibrary library;
  return library;
}

}  // namespace

RealisedFace::RealisedFace(const FaceKey& key, FaceLibrary& library)
    : metrics_(library.realise(key)), weight_(key.weight), italic_(key.italic != 0) {
  if (metrics_.file.path.empty()) return;
  const QByteArray& bytes = fileBytes(metrics_.file.path);
  if (bytes.isEmpty()) return;
  rawFont_.loadFromData(bytes, metrics_.pixelSize, QFont::PreferDefaultHinting);
  if (!rawFont_.isValid()) return;
  family_ = rawFont_.familyName();
  font_.setFamilies({family_});
  font_.setPixelSize(metrics_.pixelSize);
  font_.setWeight(rawFont_.weight() >= QFont::DemiBold ? QFont::Bold : QFont::Normal);
  font_.setItalic(rawFont_.style() != QFont::StyleNormal);
  font_.setKerning(false);
}

RealisedFace::RealisedFace(const FaceKey& key) : RealisedFace(key, processLibrary()) {}

}  // namespace platform::qt
