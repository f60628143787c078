#include "platform/qt/realised_face.h"

#include <QByteArray>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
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
  drawable_ = true;
  family_ = rawFont_.familyName();
  font_.setFamilies({family_});
  font_.setPixelSize(metrics_.pixelSize);
  font_.setWeight(rawFont_.weight() >= QFont::DemiBold ? QFont::Bold : QFont::Normal);
  font_.setItalic(rawFont_.style() != QFont::StyleNormal);
  font_.setKerning(false);
}

RealisedFace::RealisedFace(const FaceKey& key) : RealisedFace(key, processLibrary()) {}

QRect RealisedFace::learnInkBox(std::uint8_t byte) const {
  // The glyph drawn alone, as a surface draws it, white on black: every
  // pixel that any coverage reaches shows (faint coverage is strongest
  // there), whatever smoothing Qt applies. Where the ink touches the edge
  // of the room it was given, the room's assumption was wrong, and the
  // glyph counts as reaching anywhere on its rows.
  const QRect room = inkBox(byte, false);
  QRect box;
  if (drawable_) {
    static QImage scratch;
    if (scratch.width() < room.width() || scratch.height() < room.height()) {
      scratch = QImage(std::max(room.width(), scratch.width()),
                       std::max(room.height(), scratch.height()), QImage::Format_RGB32);
    }
    if (!scratch.isNull()) {
      scratch.fill(Qt::black);
      {
        QPainter p(&scratch);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(Qt::white);
        QGlyphRun run;
        run.setRawFont(rawFont_);
        const quint32 index = glyph(byte);
        const QPointF at(0, 0);
        run.setRawData(&index, &at, 1);
        p.drawGlyphRun(QPointF(-room.left(), -room.top()), run);
      }
      int left = room.width(), right = -1, top = room.height(), bottom = -1;
      for (int y = 0; y < room.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < room.width(); ++x) {
          if ((row[x] & 0x00FFFFFFu) == 0) continue;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = y;
        }
      }
      if (right >= 0) {
        box = QRect(left, top, right - left + 1, bottom - top + 1)
                  .translated(room.topLeft());
        if (left == 0 || top == 0 || right == room.width() - 1 ||
            bottom == room.height() - 1) {
          constexpr int FAR = 1 << 20;
          box = QRect(-FAR, room.top(), 2 * FAR, room.height());
        }
      }
    }
  }
  inkBoxes_[byte] = box;
  inkKnown_[byte] = true;
  return box;
}

}  // namespace platform::qt
