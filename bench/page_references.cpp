/*
 * Turns a traced page into draw lists once, in the constructors, so that the draw calls only erase
 * and replay them. PageReferences keeps the same runs in two forms, as strings and as positioned
 * glyphs merged by line, and its two draw methods overwrite one shared image. HostReplay keeps
 * each output with its own font handle and looks the font up again at every draw.
 */
#include "page_references.h"

#include <QColor>
#include <QPainter>
#include <QRawFont>
#include <map>

namespace yox::bench {

using namespace win16;

PageReferences::PageReferences(const PageTrace& page, const win16::LOGFONT& face)
    : image_(page.clientWidth, page.clientHeight, QImage::Format_RGB32),
      face_(std::make_unique<platform::qt::RealisedFace>(platform::qt::faceKeyOf(face))) {
  image_.fill(Qt::white);
  const int ascent = face_->ascent();

  // Glyphs and their positions for each line top, in the order drawn.
  struct PendingLine {
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
  };
  // Runs with the same top share one entry, even when other lines were drawn between them; the map
  // then yields the lines from top to bottom.
  std::map<int, PendingLine> pending;
  for (const TracedText& text : page.texts) {
    // The trace gives the top of a run, while QPainter draws from the baseline: top 32 with ascent
    // 12 gives 44.
    const QPointF origin(text.x, text.y + ascent);
    runs_.push_back(
        Run{origin, QString::fromLatin1(text.bytes.data(),
                                        static_cast<qsizetype>(text.bytes.size()))});
    PendingLine& line = pending[text.y];
    // Each run restarts at its own x, so gaps between runs survive the merge; from x 10, advances
    // of 7 and 8 place glyphs at 10 and 17 and end at 25.
    double x = text.x;
    for (const char c : text.bytes) {
      // Where char is signed, byte 0xE9 would otherwise reach the face as -23.
      const auto byte = static_cast<std::uint8_t>(c);
      line.glyphs.push_back(face_->glyph(byte));
      line.positions.emplace_back(x, 0.0);
      x += face_->advance(byte);
    }
  }
  for (auto& [top, line] : pending) {
    QGlyphRun run;
    run.setRawFont(face_->rawFont());
    run.setGlyphIndexes(QList<quint32>(line.glyphs.begin(), line.glyphs.end()));
    run.setPositions(QList<QPointF>(line.positions.begin(), line.positions.end()));
    // The origin's x is 0 because the glyph positions already count from the page's left edge.
    lines_.push_back(Line{QPointF(0, top + ascent), run});
  }
}

void PageReferences::drawTextLowerBound() {
  QPainter p(&image_);
  p.fillRect(image_.rect(), Qt::white);
  p.setFont(face_->font());
  p.setPen(Qt::black);
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(QColor(Qt::white));
  for (const Run& run : runs_) p.drawText(run.baselineOrigin, run.text);
}

void PageReferences::drawFloor() {
  QPainter p(&image_);
  p.fillRect(image_.rect(), Qt::white);
  p.setPen(Qt::black);
  for (const Line& line : lines_) p.drawGlyphRun(line.baselineOrigin, line.glyphs);
}

HostReplay::HostReplay(const PageTrace& page) : page_(page) {
  surface_.reset(QSize(page_.clientWidth, page_.clientHeight), 1.0, Qt::white);
  for (const TracedText& text : page_.texts) {
    const platform::HostFont font = fonts_.create(yox::testing::logFontOf(text));
    platform::TextDraw draw;
    draw.font = font;
    draw.x = text.x;
    draw.y = text.y;
    // The span points into page_, not the constructor's argument, so it stays valid as long as
    // page_.texts is unchanged.
    draw.bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.bytes.data()),
                           text.bytes.size());
    draw.extent = platform::TextExtent{text.width, text.height};
    draw.textColor = text.textColor;
    draw.backColor = text.backColor;
    draw.mode = platform::BackgroundMode::Opaque;
    outputs_.push_back(Output{font, draw});
  }
}

HostReplay::~HostReplay() { fonts_.clear(); }

void HostReplay::draw() {
  const win16::RECT all{0, 0, static_cast<win16::INT>(page_.clientWidth),
                        static_cast<win16::INT>(page_.clientHeight)};
  surface_.fillRect(all, 0x00FFFFFF);
  for (const Output& output : outputs_) {
    if (const platform::qt::HostFontObject* font = fonts_.find(output.font)) {
      surface_.drawText(*font, output.text);
    }
  }
  // Rules go last, whatever their place in the trace, so no opaque text background covers them.
  for (const TracedLine& line : page_.lines) {
    surface_.drawLine(platform::LineDraw{line.x1, line.y1, line.x2, line.y2,
                                         static_cast<std::int16_t>(line.width),
                                         line.color});
  }
  surface_.finish();
}

}  // namespace yox::bench
