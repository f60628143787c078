// A window's drawing surface: the backing image of its client area, which
// the window's own device context draws into and the widget only copies to
// the screen. Sized in logical pixels and held at the screen's device pixel
// ratio, so that text stays crisp on high-density screens.
#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/qt/font_table.h"
#include "platform/qt/page_text.h"

namespace platform::qt {

QColor colorOf(COLORREF color);

class Surface {
 public:
  // Replaces the image by one of the given size, filled with `fill`. False
  // when its pixels cannot be allocated; the surface then has none.
  bool reset(QSize logicalSize, qreal devicePixelRatio, QColor fill);
  // A surface of the given size that keeps no pixels: drawing into it does
  // nothing (a run that only measures and traces).
  void resetWithoutPixels(QSize logicalSize);
  // The pixels that a surface of this size needs, at 4 bytes each.
  static QSize pixelSizeOf(QSize logicalSize, qreal devicePixelRatio);
  QSize logicalSize() const { return logicalSize_; }
  qreal devicePixelRatio() const { return ratio_; }

  void fillRect(const RECT& rect, COLORREF color);
  // One background fill for the cells, one glyph run, and the lines of
  // underline and strike-out.
  void drawText(const HostFontObject& font, const TextDraw& text);
  void drawLine(const LineDraw& line);
  // The text that the paints drew, for screen readers.
  PageText& text() { return text_; }
  const PageText& text() const { return text_; }

  // Ends the drawing so far; the image then holds all of it.
  void finish();
  const QImage& image() {
    finish();
    return image_;
  }

 private:
  QPainter& painter();
  // A solid rectangle in logical pixels. At one device pixel per logical
  // pixel the image rows are written directly: a page fills one cell per
  // run, and QPainter's set-up for a fill costs more than the fill itself.
  void fillSolid(const QRect& rect, const QColor& color);
  void setPenColor(const QColor& color);

  QImage image_;
  QSize logicalSize_;
  qreal ratio_ = 1.0;
  PageText text_;
  std::unique_ptr<QPainter> painter_;
  // The image's pixel rows while the painter draws into them at one device
  // pixel per logical pixel; null otherwise.
  uchar* rows_ = nullptr;
  qsizetype bytesPerLine_ = 0;
  // The pen colour of the painter, while it only draws text; none after a
  // line's pen, and none for a new painter.
  std::optional<QRgb> penColor_;
  // One glyph run, refilled for every text output.
  QGlyphRun run_;
  std::vector<quint32> glyphs_;
  std::vector<QPointF> positions_;
};

}  // namespace platform::qt
