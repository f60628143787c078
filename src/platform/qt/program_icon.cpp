#include "platform/qt/program_icon.h"

#include <QImage>
#include <QPixmap>

namespace platform::qt {

QIcon programIcon(std::string_view imageBytes) {
  if (imageBytes.empty()) return {};
  const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(imageBytes.data()),
                                        static_cast<int>(imageBytes.size()));
  if (image.isNull()) return {};
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace platform::qt
