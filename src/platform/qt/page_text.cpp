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
  runs.push_back(Run{run.cell, chars.size(), run.count});
  chars.append(QStringView(from.chars).mid(run.first, run.count));
  const auto begin = from.advances.begin() + run.first;
  advances.insert(advances.end(), begin, begin + run.count);
}

void PageText::addRun(int x, int y, std::span<const std::uint8_t> bytes,
                      const RealisedFace& face, QSize client) {
  if (!gathering_ || bytes.empty()) return;
  const qsizetype first = drawing_.chars.size();
  std::int64_t width = 0;
  for (std::uint8_t b : bytes) {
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
  const QRect cell(x, y, clampedWidth, face.cellHeight());
  if (!cell.intersects(QRect(QPoint(0, 0), client))) {
    drawing_.chars.resize(first);
    drawing_.advances.resize(static_cast<std::size_t>(first));
    return;
  }
  drawing_.runs.push_back(Run{cell, first, drawing_.chars.size() - first});
}

PageText::Change PageText::present(const QRect& painted, QSize client) {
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
  compose();
  if (text_ != previousText_) return Change::TEXT;
  if (boxes_ != previousBoxes_) return Change::PLACES;
  return Change::NONE;
}

void PageText::compose() {
  const Run* previous = nullptr;
  auto endLine = [&] {
    if (!previous) return;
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

}  // namespace platform::qt
