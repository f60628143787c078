#include "platform/qt/surface.h"

#include <QGlyphRun>
#include <QPen>
#include <QRect>
#include <QString>
#include <algorithm>

namespace platform::qt {

QColor colorOf(COLORREF color) {
  return QColor(win16::GetRValue(color), win16::GetGValue(color),
                win16::GetBValue(color));
}

void Surface::reset(QSize logicalSize, qreal devicePixelRatio, QColor fill) {
  painter_.reset();
  logicalSize_ = logicalSize.expandedTo(QSize(0, 0));
  const QSize pixels(static_cast<int>(logicalSize_.width() * devicePixelRatio + 0.5),
                     static_cast<int>(logicalSize_.height() * devicePixelRatio + 0.5));
  image_ = QImage(pixels, QImage::Format_RGB32);
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(fill);
}

QPainter& Surface::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
  }
  return *painter_;
}

void Surface::finish() { painter_.reset(); }

void Surface::fillRect(const RECT& rect, COLORREF color) {
  if (image_.isNull() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  painter().fillRect(
      QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
      colorOf(color));
}

void Surface::drawText(const HostFontObject& font, const TextDraw& text) {
  if (image_.isNull() || !font.face) return;
  RealisedFace& face = *font.face;
  QPainter& p = painter();
  const QColor foreground = colorOf(text.textColor);
  if (text.mode == BackgroundMode::Opaque && text.extent.width > 0) {
    p.fillRect(QRect(text.x, text.y, text.extent.width, text.extent.height),
               colorOf(text.backColor));
  }
  const int baseline = text.y + face.ascent();

  // Only the glyphs that can touch the surface go into the run; a run may
  // be far longer than any window is wide.
  glyphs_.clear();
  positions_.clear();
  const int right = logicalSize_.width();
  std::int64_t x = text.x;
  for (std::uint8_t b : text.bytes) {
    const int advance = face.advance(b);
    if (x >= right + face.pixelSize()) break;
    if (x + advance + face.pixelSize() >= 0) {
      glyphs_.push_back(face.glyph(b));
      positions_.emplace_back(static_cast<qreal>(x - text.x), 0.0);
    }
    x += advance;
  }
  if (!glyphs_.empty() && face.rawFont().isValid()) {
    QGlyphRun run;
    run.setRawFont(face.rawFont());
    run.setRawData(glyphs_.data(), positions_.data(), static_cast<int>(glyphs_.size()));
    p.setPen(foreground);
    p.drawGlyphRun(QPointF(text.x, baseline), run);
  }
  if (font.underline) {
    p.fillRect(QRect(text.x, baseline + face.underlineOffset(), text.extent.width,
                     face.underlineThickness()),
               foreground);
  }
  if (font.strikeOut) {
    p.fillRect(QRect(text.x, baseline - face.strikeOutOffset(), text.extent.width,
                     face.strikeOutThickness()),
               foreground);
  }
}

void Surface::drawLine(const LineDraw& line) {
  if (image_.isNull() || line.width <= 0) return;
  QPainter& p = painter();
  // Wide pens of the original platform had round ends; a one-pixel line
  // leaves out its end point.
  QPen pen(colorOf(line.color), line.width, Qt::SolidLine,
           line.width > 1 ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
  p.setPen(pen);
  p.drawLine(line.x1, line.y1, line.x2, line.y2);
}

bool Surface::save(const std::string& path, int maxSide) {
  const QImage& full = image();
  if (full.isNull()) return false;
  QImage out = full;
  if (maxSide > 0) {
    out = full.scaled(QSize(maxSide, maxSide), Qt::KeepAspectRatio,
                      Qt::SmoothTransformation);
  }
  return out.save(QString::fromLocal8Bit(path.c_str()), "PNG");
}

}  // namespace platform::qt
