// The two pictures that a paint of the viewer is measured against, made
// from the runs that the viewer drew on the same page, at the positions it
// drew them, into an image of the page's size:
// - the text lower bound: each run drawn by QPainter::drawText in one font,
//   with an opaque background;
// - the floor: one prepared glyph run per line in one font, with no shaping
//   and no layout left to do.
// Both first fill the image, as the viewer's paint erases its client area.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "platform/qt/font_table.h"
#include "platform/qt/realised_face.h"
#include "platform/qt/surface.h"
#include "platform/types.h"
#include "testing/page_trace.h"

namespace yox::bench {

using yox::testing::PageTrace;
using yox::testing::TracedLine;
using yox::testing::TracedText;

class PageReferences {
 public:
  // `face` is the font that both references draw in.
  PageReferences(const PageTrace& page, const win16::LOGFONT& face);

  void drawTextLowerBound();
  void drawFloor();

  const QImage& image() const { return image_; }
  std::size_t runs() const { return runs_.size(); }
  std::size_t glyphRuns() const { return lines_.size(); }

 private:
  struct Run {
    QPointF baselineOrigin;
    QString text;
  };
  struct Line {
    QPointF baselineOrigin;
    QGlyphRun glyphs;
  };

  QImage image_;
  std::unique_ptr<platform::qt::RealisedFace> face_;
  std::vector<Run> runs_;
  std::vector<Line> lines_;
};

// The desktop host's own drawing of the same page, without the layout and
// the platform core: the text outputs of the page handed straight to a
// surface of the page's size, in their own fonts and colours, after the
// same erase. What a paint costs beyond this is the core's and the
// renderer's.
class HostReplay {
 public:
  explicit HostReplay(const PageTrace& page);
  ~HostReplay();

  void draw();

 private:
  struct Output {
    platform::HostFont font;
    platform::TextDraw text;
  };

  PageTrace page_;  // owns the bytes that the outputs point into
  platform::qt::FontTable fonts_;
  platform::qt::Surface surface_;
  std::vector<Output> outputs_;
};

}  // namespace yox::bench
