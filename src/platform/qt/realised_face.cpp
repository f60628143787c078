#include "platform/qt/realised_face.h"

#include <QByteArray>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace platform::qt {

namespace {

// A font file that Qt draws from: mapped rather than read, so that only the
// parts of it that glyphs are drawn from become memory of the process (as
// FreeType does with the files it opens), and the raw font Qt made of it at
// the first size asked for. A face at another size is the same font at that
// size, which Qt makes from it without setting the file up again.
struct DrawnFile {
  QFile file;
  QRawFont font;
  explicit DrawnFile(const std::string& path) : file(QString::fromStdString(path)) {}
};

QRawFont rawFontOf(const std::string& path, int pixelSize) {
  // Never destroyed: the fonts drawn from a mapping may outlive any order
  // of destruction at the end of the process.
  static auto* files = new std::map<std::string, std::unique_ptr<DrawnFile>>;
  auto it = files->find(path);
  if (it == files->end()) {
    auto drawn = std::make_unique<DrawnFile>(path);
    if (drawn->file.open(QIODevice::ReadOnly)) {
      const qint64 size = drawn->file.size();
      const uchar* mapped = size > 0 ? drawn->file.map(0, size) : nullptr;
      const QByteArray bytes =
          mapped != nullptr
              ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size)
              : drawn->file.readAll();
      drawn->font.loadFromData(bytes, pixelSize, QFont::PreferDefaultHinting);
    }
    it = files->emplace(path, std::move(drawn)).first;
  }
  QRawFont font = it->second->font;
  if (font.isValid() && font.pixelSize() != pixelSize) font.setPixelSize(pixelSize);
  return font;
}

FaceLibrary& processLibrary() {
  static FaceLibrary library;
  return library;
}

}  // namespace

RealisedFace::RealisedFace(const FaceKey& key, FaceLibrary& library)
    : metrics_(library.realise(key)), weight_(key.weight), italic_(key.italic != 0) {
  if (metrics_.file.path.empty()) return;
  rawFont_ = rawFontOf(metrics_.file.path, metrics_.pixelSize);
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

RealisedFace::InkBox RealisedFace::learnInkBox(std::uint8_t byte) const {
  // The glyph drawn alone, as a surface draws it, white on black: every
  // pixel that any coverage reaches shows (faint coverage is strongest
  // there), whatever smoothing Qt applies. Where the ink touches the edge
  // of the room it was given, the room's assumption was wrong, and the
  // glyph counts as reaching anywhere on its rows.
  const InkBox room = inkBox(byte, false);
  const int width = room.right - room.left, height = room.bottom - room.top;
  InkBox box;
  if (drawable_) {
    static QImage scratch;
    if (scratch.width() < width || scratch.height() < height) {
      scratch = QImage(std::max(width, scratch.width()),
                       std::max(height, scratch.height()), QImage::Format_RGB32);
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
        p.drawGlyphRun(QPointF(-room.left, -room.top), run);
      }
      for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < width; ++x) {
          if ((row[x] & 0x00FFFFFFu) == 0) continue;
          box.left = std::min(box.left, room.left + x);
          box.right = std::max(box.right, room.left + x + 1);
          box.top = std::min(box.top, room.top + y);
          box.bottom = room.top + y + 1;
        }
      }
      if (!box.empty() && (box.left == room.left || box.top == room.top ||
                           box.right == room.right || box.bottom == room.bottom)) {
        constexpr int FAR = 1 << 20;
        box = InkBox{-FAR, room.top, FAR, room.bottom};
      }
    }
  }
  inkBoxes_[byte] = box;
  inkKnown_[byte] = true;
  return box;
}

}  // namespace platform::qt
