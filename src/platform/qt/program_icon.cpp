#include "platform/qt/program_icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace platform::qt {

namespace {

// The format that an image file's first bytes say, for the two that the
// program's icons come in. Qt reads those itself; a reader that may guess
// the format loads every image plugin installed first, even when it is
// told the format (three plugins and a millisecond at start-up).
const char* formatOf(std::string_view imageBytes) {
  if (imageBytes.starts_with("\x89PNG\r\n\x1a\n")) return "PNG";
  if (imageBytes.starts_with("/* XPM */")) return "XPM";
  return nullptr;
}

}  // namespace

QIcon programIcon(std::string_view imageBytes) {
  if (imageBytes.empty()) return {};
  QImage image;
  if (const char* format = formatOf(imageBytes)) {
    const QByteArray bytes = QByteArray::fromRawData(
        imageBytes.data(), static_cast<qsizetype>(imageBytes.size()));
    QBuffer device;
    device.setData(bytes);
    if (device.open(QIODevice::ReadOnly)) {
      QImageReader reader(&device, format);
      reader.setAutoDetectImageFormat(false);
      image = reader.read();
    }
  }
  if (image.isNull()) {
    image = QImage::fromData(reinterpret_cast<const uchar*>(imageBytes.data()),
                             static_cast<int>(imageBytes.size()));
  }
  if (image.isNull()) return {};
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace platform::qt
