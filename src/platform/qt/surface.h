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
#include "platform/qt/drawn_rows.h"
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
  // One background fill for the cells, the glyphs, and the lines of
  // underline and strike-out. The glyphs of runs that follow each other in
  // one face and colour on one baseline are drawn together, as one glyph
  // run, as long as nothing else is drawn where they go in between: the
  // pixels are those of drawing each run at once.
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
  QPainter& painter() { return painter_ ? *painter_ : beginPainting(); }
  QPainter& beginPainting();
  // A solid rectangle in logical pixels. At one device pixel per logical
  // pixel the image rows are written directly: a page fills one cell per
  // run, and QPainter's set-up for a fill costs more than the fill itself;
  // and only the pixels that can differ from the colour are written.
  void fillSolid(const QRect& rect, QRgb color);
  // Before `rect` is drawn over: the glyphs waiting to be drawn go first
  // where they could reach into it.
  void beforeDrawing(const QRect& rect) {
    if (!glyphs_.empty() && rect.left() < pendingRight_ && pendingLeft_ <= rect.right() &&
        rect.top() < pendingBottom_ && pendingTop_ <= rect.bottom()) {
      drawPendingGlyphs();
    }
  }
  void drawPendingGlyphs();
  void setPenColor(QRgb color);

  QImage image_;
  QSize logicalSize_;
  // The logical pixels that hold pixels: empty without an image.
  QRect bounds_;
  qreal ratio_ = 1.0;
  PageText text_;
  std::unique_ptr<QPainter> painter_;
  // One device pixel per logical pixel in 32 bits: the rows can be written
  // directly, what was drawn where is known, and runs can wait to be drawn
  // together.
  bool direct_ = false;
  // The image's pixel rows while the painter draws into them directly;
  // null otherwise.
  uchar* rows_ = nullptr;
  qsizetype bytesPerLine_ = 0;
  DrawnRows drawn_;
  // Whether the glyphs' own ink boxes are learnt: from the second paint on,
  // so that the first page does not wait for each glyph to be drawn alone.
  bool learnInk_ = false;
  bool drewSinceFinish_ = false;
  // The pen colour of the painter, while it only draws text; none after a
  // line's pen, and none for a new painter.
  std::optional<QRgb> penColor_;
  // The glyphs waiting to be drawn as one run: their face (held, since the
  // font that drew them may be deleted before they are drawn), colour and
  // baseline, positions from x = 0, and the box their ink can reach,
  // [left, right) x [top, bottom), which the drawn rows learn of when they
  // are drawn.
  std::shared_ptr<const RealisedFace> pendingFace_;
  QRgb pendingColor_ = 0;
  int pendingBaseline_ = 0;
  int pendingLeft_ = 0, pendingTop_ = 0, pendingRight_ = 0, pendingBottom_ = 0;
  QGlyphRun run_;
  std::vector<quint32> glyphs_;
  std::vector<QPointF> positions_;
};

}  // namespace platform::qt
