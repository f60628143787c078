// A window's drawing surface: the backing image of its client area, which
// the window's own device context draws into and the widget only copies to
// the screen. Sized in logical pixels and held at the screen's device pixel
// ratio, so that text stays crisp on high-density screens.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/qt/font_table.h"

namespace platform::qt {

QColor colorOf(COLORREF color);

class Surface {
 public:
  // Replaces the image by one of the given size, filled with `fill`.
  void reset(QSize logicalSize, qreal devicePixelRatio, QColor fill);
  QSize logicalSize() const { return logicalSize_; }
  qreal devicePixelRatio() const { return image_.devicePixelRatio(); }

  void fillRect(const RECT& rect, COLORREF color);
  // One background fill for the cells, one glyph run, and the lines of
  // underline and strike-out.
  void drawText(const HostFontObject& font, const TextDraw& text);
  void drawLine(const LineDraw& line);

  // Ends the drawing so far; the image then holds all of it.
  void finish();
  const QImage& image() {
    finish();
    return image_;
  }
  // Writes the image as PNG, scaled smoothly so that its longer side is
  // `maxSide` pixels when that is above 0.
  bool save(const std::string& path, int maxSide);

 private:
  QPainter& painter();

  QImage image_;
  QSize logicalSize_;
  std::unique_ptr<QPainter> painter_;
  std::vector<quint32> glyphs_;
  std::vector<QPointF> positions_;
};

}  // namespace platform::qt
