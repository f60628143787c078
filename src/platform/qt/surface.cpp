#include "platform/qt/surface.h"

#include <QGlyphRun>
#include <QPen>
#include <QRect>
#include <QString>
#include <algorithm>
#include <limits>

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

namespace {

// The opaque pixel of a colour.
QRgb pixelOf(COLORREF color) {
  return qRgb(win16::GetRValue(color), win16::GetGValue(color), win16::GetBValue(color));
}

}  // namespace

bool Surface::reset(QSize logicalSize, qreal devicePixelRatio, QColor fill) {
  finish();
  painter_.reset();
  // The old pixels go before the new ones are asked for.
  image_ = QImage();
  bounds_ = QRect();
  drawn_.forget();
  direct_ = false;
  logicalSize_ = logicalSize.expandedTo(QSize(0, 0));
  ratio_ = devicePixelRatio;
  const QSize pixels = pixelSizeOf(logicalSize_, devicePixelRatio);
  if (pixels.isEmpty()) return true;
  image_ = QImage(pixels, QImage::Format_RGB32);
  if (image_.isNull()) return false;
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(fill);
  // In logical pixels, as everything is drawn.
  bounds_ = QRect(QPoint(0, 0), logicalSize_);
  direct_ = devicePixelRatio == 1.0;
  if (direct_) drawn_.reset(image_.height(), fill.rgb() | 0xFF000000u);
  return true;
}

void Surface::resetWithoutPixels(QSize logicalSize) {
  finish();
  painter_.reset();
  image_ = QImage();
  bounds_ = QRect();
  drawn_.forget();
  direct_ = false;
  logicalSize_ = logicalSize.expandedTo(QSize(0, 0));
  ratio_ = 1.0;
}

QPainter& Surface::beginPainting() {
  painter_ = std::make_unique<QPainter>(&image_);
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  penColor_.reset();
  // Beginning the painter has detached the image, and nothing can share
  // it before finish(): the rows stay where the raster engine draws.
  rows_ = direct_ && image_.isDetached() ? image_.bits() : nullptr;
  bytesPerLine_ = image_.bytesPerLine();
  return *painter_;
}

void Surface::finish() {
  drawPendingGlyphs();
  painter_.reset();
  penColor_.reset();
  rows_ = nullptr;
  if (drewSinceFinish_) learnInk_ = true;
  drewSinceFinish_ = false;
}

void Surface::setPenColor(QRgb color) {
  if (penColor_ == color) return;
  painter().setPen(QColor(color));
  penColor_ = color;
}

void Surface::drawPendingGlyphs() {
  if (glyphs_.empty()) return;
  run_.setRawFont(pendingFace_->rawFont());
  run_.setRawData(glyphs_.data(), positions_.data(), static_cast<int>(glyphs_.size()));
  setPenColor(pendingColor_);
  painter().drawGlyphRun(QPointF(0, pendingBaseline_), run_);
  glyphs_.clear();
  positions_.clear();
  drawn_.mark(QRect(pendingLeft_, pendingTop_, pendingRight_ - pendingLeft_,
                    pendingBottom_ - pendingTop_));
  pendingFace_.reset();
}

void Surface::fillSolid(const QRect& rect, QRgb color) {
  // Past this many pixels the engine's own fill is the faster one.
  constexpr qint64 LARGEST_DIRECT_FILL = 16384;
  const int left = std::max(rect.left(), 0), top = std::max(rect.top(), 0);
  const int right = std::min(rect.left() + rect.width(), bounds_.width());
  const int bottom = std::min(rect.top() + rect.height(), bounds_.height());
  if (left >= right || top >= bottom) return;
  const QRect clipped(left, top, right - left, bottom - top);
  drewSinceFinish_ = true;
  QPainter& p = painter();
  if (rows_ == nullptr ||
      qint64{clipped.width()} * clipped.height() > LARGEST_DIRECT_FILL) {
    // The raster engine draws straight into the image's rows, with nothing
    // held back, so rows written here and its drawing keep their order.
    drawPendingGlyphs();
    p.fillRect(rect, QColor(color));
    if (!direct_) return;
    if (clipped == bounds_) {
      drawn_.reset(image_.height(), color);
    } else {
      drawn_.mark(clipped);
    }
    return;
  }
  const auto fillRow = [&](int y, int from, int to) {
    auto* row = reinterpret_cast<QRgb*>(rows_ + y * bytesPerLine_) + from;
    std::fill_n(row, static_cast<std::size_t>(to - from), color);
  };
  beforeDrawing(clipped);
  if (drawn_.knowsColor(color)) {
    // Only where something was drawn can the pixels be other than this.
    const QRect drawn = drawn_.drawnWithin(clipped);
    if (!drawn.isEmpty()) drawn_.forEachDrawn(drawn, fillRow);
    return;
  }
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    fillRow(y, clipped.left(), clipped.left() + clipped.width());
  }
  drawn_.mark(clipped);
}

void Surface::fillRect(const RECT& rect, COLORREF color) {
  if (bounds_.isEmpty() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  fillSolid(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
            pixelOf(color));
}

void Surface::drawText(const HostFontObject& font, const TextDraw& text) {
  if (bounds_.isEmpty() || !font.face) return;
  const RealisedFace& face = *font.face;
  const QRgb foreground = pixelOf(text.textColor);
  if (text.mode == BackgroundMode::Opaque && text.extent.width > 0) {
    fillSolid(QRect(text.x, text.y, text.extent.width, text.extent.height),
              pixelOf(text.backColor));
  }
  const int baseline = text.y + face.ascent();

  if (face.drawable()) {
    // Only the glyphs that can touch the surface go into the run; a run may
    // be far longer than any window is wide.
    const int em = face.pixelSize();
    const int right = logicalSize_.width();
    // The run's ink, from x = 0 and the baseline.
    RealisedFace::InkBox ink;
    bool joined = false;
    bool startsBatch = false;
    std::int64_t x = text.x;
    for (std::uint8_t b : text.bytes) {
      const int advance = face.advance(b);
      if (x >= right + em) break;
      if (x + advance + em >= 0) {
        RealisedFace::InkBox box{0, 0, 1, 1};
        if (direct_) {
          box = face.inkBox(b, learnInk_);
          // A glyph known to have no ink (a space) changes no pixel and
          // stays out of the run.
          if (box.empty()) {
            x += advance;
            continue;
          }
        }
        if (!joined) {
          // The glyphs waiting in another face, colour or baseline go first.
          if (!glyphs_.empty() &&
              (&face != pendingFace_.get() || foreground != pendingColor_ ||
               baseline != pendingBaseline_)) {
            drawPendingGlyphs();
          }
          startsBatch = glyphs_.empty();
          if (pendingFace_.get() != &face) pendingFace_ = font.face;
          pendingColor_ = foreground;
          pendingBaseline_ = baseline;
          joined = true;
        }
        glyphs_.push_back(face.glyph(b));
        positions_.emplace_back(static_cast<qreal>(x), 0.0);
        const int at = static_cast<int>(x);
        ink.left = std::min(ink.left, at + box.left);
        ink.right = std::max(ink.right, at + box.right);
        ink.top = std::min(ink.top, box.top);
        ink.bottom = std::max(ink.bottom, box.bottom);
      }
      x += advance;
    }
    if (joined) {
      drewSinceFinish_ = true;
      if (!direct_) {
        // Without knowing where the ink goes, every run is drawn at once.
        drawPendingGlyphs();
      } else if (startsBatch) {
        pendingLeft_ = ink.left;
        pendingRight_ = ink.right;
        pendingTop_ = baseline + ink.top;
        pendingBottom_ = baseline + ink.bottom;
      } else {
        pendingLeft_ = std::min(pendingLeft_, ink.left);
        pendingRight_ = std::max(pendingRight_, ink.right);
        pendingTop_ = std::min(pendingTop_, baseline + ink.top);
        pendingBottom_ = std::max(pendingBottom_, baseline + ink.bottom);
      }
    }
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
  if (bounds_.isEmpty() || line.width <= 0) return;
  drawPendingGlyphs();
  drewSinceFinish_ = true;
  QPainter& p = painter();
  // Wide pens of the original platform had round ends; a one-pixel line
  // leaves out its end point.
  QPen pen(QColor(pixelOf(line.color)), line.width, Qt::SolidLine,
           line.width > 1 ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
  p.setPen(pen);
  penColor_.reset();
  p.drawLine(line.x1, line.y1, line.x2, line.y2);
  const int reach = line.width + 1;
  drawn_.mark(QRect(
      QPoint(std::min(line.x1, line.x2) - reach, std::min(line.y1, line.y2) - reach),
      QPoint(std::max(line.x1, line.x2) + reach, std::max(line.y1, line.y2) + reach)));
}

}  // namespace platform::qt
