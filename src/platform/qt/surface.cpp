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

QSize Surface::pixelSizeOf(QSize logicalSize, qreal devicePixelRatio) {
  const QSize logical = logicalSize.expandedTo(QSize(0, 0));
  return QSize(static_cast<int>(logical.width() * devicePixelRatio + 0.5),
               static_cast<int>(logical.height() * devicePixelRatio + 0.5));
}

bool Surface::reset(QSize logicalSize, qreal devicePixelRatio, QColor fill) {
  painter_.reset();
  // The old pixels go before the new ones are asked for.
  image_ = QImage();
  logicalSize_ = logicalSize.expandedTo(QSize(0, 0));
  ratio_ = devicePixelRatio;
  const QSize pixels = pixelSizeOf(logicalSize_, devicePixelRatio);
  if (pixels.isEmpty()) return true;
  image_ = QImage(pixels, QImage::Format_RGB32);
  if (image_.isNull()) return false;
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(fill);
  return true;
}

void Surface::resetWithoutPixels(QSize logicalSize) {
  painter_.reset();
  image_ = QImage();
  logicalSize_ = logicalSize.expandedTo(QSize(0, 0));
  ratio_ = 1.0;
}

QPainter& Surface::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    penColor_.reset();
    // Beginning the painter has detached the image, and nothing can share
    // it before finish(): the rows stay where the raster engine draws.
    const bool direct = image_.devicePixelRatio() == 1.0 && image_.isDetached() &&
                        image_.format() == QImage::Format_RGB32;
    rows_ = direct ? image_.bits() : nullptr;
    bytesPerLine_ = image_.bytesPerLine();
  }
  return *painter_;
}

void Surface::finish() {
  painter_.reset();
  penColor_.reset();
  rows_ = nullptr;
}

void Surface::setPenColor(const QColor& color) {
  const QRgb rgb = color.rgb();
  if (penColor_ == rgb) return;
  painter().setPen(color);
  penColor_ = rgb;
}

void Surface::fillSolid(const QRect& rect, const QColor& color) {
  // Past this many pixels the engine's own fill is the faster one.
  constexpr qint64 LARGEST_DIRECT_FILL = 16384;
  // The raster engine draws straight into the image's rows, with nothing
  // held back, so rows written here and its drawing keep their order.
  QPainter& p = painter();
  const QRect clipped = rect.intersected(image_.rect());
  if (rows_ == nullptr ||
      qint64{clipped.width()} * clipped.height() > LARGEST_DIRECT_FILL) {
    p.fillRect(rect, color);
    return;
  }
  if (clipped.isEmpty()) return;
  const QRgb pixel = color.rgb() | 0xFF000000u;
  const auto width = static_cast<std::size_t>(clipped.width());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(rows_ + y * bytesPerLine_) + clipped.left();
    std::fill_n(row, width, pixel);
  }
}

void Surface::fillRect(const RECT& rect, COLORREF color) {
  if (image_.isNull() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  fillSolid(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
            colorOf(color));
}

void Surface::drawText(const HostFontObject& font, const TextDraw& text) {
  if (image_.isNull() || !font.face) return;
  const RealisedFace& face = *font.face;
  const QColor foreground = colorOf(text.textColor);
  if (text.mode == BackgroundMode::Opaque && text.extent.width > 0) {
    fillSolid(QRect(text.x, text.y, text.extent.width, text.extent.height),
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
    run_.setRawFont(face.rawFont());
    run_.setRawData(glyphs_.data(), positions_.data(), static_cast<int>(glyphs_.size()));
    setPenColor(foreground);
    painter().drawGlyphRun(QPointF(text.x, baseline), run_);
  }
  if (font.underline) {
    fillSolid(QRect(text.x, baseline + face.underlineOffset(), text.extent.width,
                    face.underlineThickness()),
              foreground);
  }
  if (font.strikeOut) {
    fillSolid(QRect(text.x, baseline - face.strikeOutOffset(), text.extent.width,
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
  penColor_.reset();
  p.drawLine(line.x1, line.y1, line.x2, line.y2);
}

}  // namespace platform::qt
