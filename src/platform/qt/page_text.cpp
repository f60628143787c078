#include "platform/qt/page_text.h"

#include <algorithm>
#include <limits>

#include "platform/qt/realised_face.h"
#include "platform/qt/windows_1252.h"

namespace platform::qt {

void PageText::Runs::clear() {
  runs.clear();
  chars.resize(0);
  advances.clear();
}

void PageText::Runs::append(const Runs& from, const Run& run) {
  runs.push_back(Run{run.cell, chars.size(), run.count, run.look});
  chars.append(QStringView(from.chars).mid(run.first, run.count));
  const auto begin = from.advances.begin() + run.first;
  advances.insert(advances.end(), begin, begin + run.count);
}

void PageText::addRun(const TextDraw& text, const HostFontObject& font, QSize client) {
  if (!gathering_ || text.bytes.empty() || !font.face) return;
  const RealisedFace& face = *font.face;
  const qsizetype first = drawing_.chars.size();
  std::int64_t width = 0;
  for (std::uint8_t b : text.bytes) {
    // One character per byte, so that every character has its box; a byte
    // without a printable character is drawn as a box and told as the
    // replacement character, never as a control that would break the line.
    drawing_.chars.append(QChar(windows1252Char(b).value_or(u'\uFFFD')));
    const int advance = face.advance(b);
    drawing_.advances.push_back(advance);
    width += advance;
  }
  const int clampedWidth = static_cast<int>(
      std::min<std::int64_t>(width, std::numeric_limits<int>::max() / 2));
  const QRect cell(text.x, text.y, clampedWidth, face.cellHeight());
  if (!cell.intersects(QRect(QPoint(0, 0), client))) {
    drawing_.chars.resize(first);
    drawing_.advances.resize(static_cast<std::size_t>(first));
    return;
  }
  Run& run = drawing_.runs.emplace_back();
  run.cell = cell;
  run.first = first;
  run.count = drawing_.chars.size() - first;
  RunLook& look = run.look;
  look.family = face.family();
  look.pixelSize = face.pixelSize();
  look.weight = face.weight();
  look.italic = face.italic();
  look.underline = font.underline;
  look.strikeOut = font.strikeOut;
  look.textColor = text.textColor;
  if (text.mode == BackgroundMode::Opaque) look.backColor = text.backColor;
}

PageText::Change PageText::present(const QRect& painted, QSize client, Move move) {
  const QRect whole(QPoint(0, 0), client);
  if (painted.contains(whole)) {
    std::swap(shown_, drawing_);
  } else {
    // Only part of the page was drawn again: the rest keeps its text, and
    // the new runs go to their places from top to bottom.
    Runs merged;
    for (const Run& run : shown_.runs) {
      if (!run.cell.intersects(painted) && run.cell.intersects(whole))
        merged.append(shown_, run);
    }
    for (const Run& run : drawing_.runs) merged.append(drawing_, run);
    std::stable_sort(
        merged.runs.begin(), merged.runs.end(),
        [](const Run& a, const Run& b) { return a.cell.top() < b.cell.top(); });
    std::swap(shown_, merged);
  }
  drawing_.clear();

  std::swap(previousText_, text_);
  text_.resize(0);
  std::swap(previousBoxes_, boxes_);
  boxes_.clear();
  std::swap(previousLines_, lines_);
  lines_.clear();
  previousCaret_ = caret_;
  runStarts_.clear();
  compose();
  if (text_ != previousText_) {
    selection_.reset();
    caret_ = newCaret(move);
    return Change::TEXT;
  }
  if (boxes_ != previousBoxes_) return Change::PLACES;
  return Change::NONE;
}

int PageText::newCaret(Move move) const {
  if (move != Move::LINE_DOWN) return 0;
  auto lineText = [](const QString& text, const Line& line) {
    return QStringView(text).mid(line.start, line.end - line.start);
  };
  const std::size_t before = previousLines_.size();
  const std::size_t after = lines_.size();
  // The lines that left at the top are the fewest for which every other old
  // line is still there, in order, from the top; a wrapped document line
  // takes several.
  for (std::size_t gone = 1; gone < before; ++gone) {
    const std::size_t kept = before - gone;
    if (kept > after) continue;
    bool moved = true;
    for (std::size_t i = 0; i < kept && moved; ++i) {
      moved =
          lineText(previousText_, previousLines_[gone + i]) == lineText(text_, lines_[i]);
    }
    if (moved) return kept < after ? lines_[kept].start : 0;
  }
  return 0;
}

void PageText::compose() {
  const Run* previous = nullptr;
  auto endLine = [&] {
    if (!previous) return;
    lines_.back().end = static_cast<int>(text_.size());
    text_.append(u'\n');
    boxes_.emplace_back(previous->cell.right() + 1, previous->cell.top(), 0,
                        previous->cell.height());
  };
  for (const Run& run : shown_.runs) {
    if (previous && run.cell.top() != previous->cell.top()) {
      endLine();
    } else if (previous && run.cell.left() > previous->cell.right() + 1) {
      text_.append(u'\t');
      boxes_.emplace_back(previous->cell.right() + 1, run.cell.top(),
                          run.cell.left() - previous->cell.right() - 1,
                          run.cell.height());
    }
    if (!previous || run.cell.top() != previous->cell.top()) {
      lines_.push_back(Line{static_cast<int>(text_.size()), 0});
    }
    runStarts_.push_back(static_cast<int>(text_.size()));
    text_.append(QStringView(shown_.chars).mid(run.first, run.count));
    int x = run.cell.left();
    for (qsizetype i = 0; i < run.count; ++i) {
      const int advance = shown_.advances[static_cast<std::size_t>(run.first + i)];
      boxes_.emplace_back(x, run.cell.top(), advance, run.cell.height());
      x += advance;
    }
    previous = &run;
  }
  endLine();
  caret_ = std::min(caret_, static_cast<int>(text_.size()));
}

QRect PageText::characterRect(int offset) const {
  if (offset < 0 || static_cast<std::size_t>(offset) >= boxes_.size()) return {};
  return boxes_[static_cast<std::size_t>(offset)];
}

int PageText::offsetAt(QPoint point) const {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (boxes_[i].contains(point)) return static_cast<int>(i);
  }
  return -1;
}

PageText::LookRange PageText::lookAt(int offset) const {
  if (offset < 0 || offset >= text_.size() || runStarts_.empty()) return {};
  // The run whose characters, and the tab or line end after them, hold the
  // offset; then its neighbours of the same look.
  const auto after = std::upper_bound(runStarts_.begin(), runStarts_.end(), offset);
  std::size_t first = static_cast<std::size_t>(after - runStarts_.begin()) - 1;
  std::size_t last = first;
  const RunLook& look = shown_.runs[first].look;
  while (first > 0 && shown_.runs[first - 1].look == look) --first;
  while (last + 1 < runStarts_.size() && shown_.runs[last + 1].look == look) ++last;
  const int end = last + 1 < runStarts_.size() ? runStarts_[last + 1]
                                               : static_cast<int>(text_.size());
  return LookRange{&look, runStarts_[first], end};
}

int PageText::movedCaret() const {
  const int end = static_cast<int>(text_.size());
  return end == previousCaret_ ? end - 1 : end;
}

bool PageText::setCaret(int offset) {
  if (offset < 0 || offset > text_.size()) return false;
  caret_ = offset;
  return true;
}

bool PageText::select(int start, int end) {
  if (start > end) std::swap(start, end);
  if (start < 0 || end > text_.size() || start == end) return false;
  selection_ = std::pair(start, end);
  caret_ = end;
  return true;
}

}  // namespace platform::qt
