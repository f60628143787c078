#include "platform/qt/page_text.h"

#include <algorithm>
#include <limits>

#include "platform/qt/realised_face.h"
#include "platform/qt/windows_1252.h"

namespace platform::qt {

void PageText::addRun(int x, int y, std::span<const std::uint8_t> bytes,
                      RealisedFace& face, QSize client) {
  if (!gathering_ || bytes.empty()) return;
  Run run;
  run.text.reserve(static_cast<qsizetype>(bytes.size()));
  run.advances.reserve(bytes.size());
  std::int64_t width = 0;
  for (std::uint8_t b : bytes) {
    // One character per byte, so that every character has its box; a byte
    // without a printable character is drawn as a box and told as the
    // replacement character, never as a control that would break the line.
    run.text.append(QChar(windows1252Char(b).value_or(u'\uFFFD')));
    const int advance = face.advance(b);
    run.advances.push_back(advance);
    width += advance;
  }
  const int clampedWidth = static_cast<int>(
      std::min<std::int64_t>(width, std::numeric_limits<int>::max() / 2));
  run.cell = QRect(x, y, clampedWidth, face.cellHeight());
  if (!run.cell.intersects(QRect(QPoint(0, 0), client))) return;
  drawing_.push_back(std::move(run));
}

PageText::Change PageText::present(const QRect& painted, QSize client) {
  const QRect whole(QPoint(0, 0), client);
  if (painted.contains(whole)) {
    shown_.swap(drawing_);
  } else {
    // Only part of the page was drawn again: the rest keeps its text, and
    // the new runs go to their places from top to bottom.
    std::erase_if(shown_, [&](const Run& run) {
      return run.cell.intersects(painted) || !run.cell.intersects(whole);
    });
    for (Run& run : drawing_) shown_.push_back(std::move(run));
    std::stable_sort(shown_.begin(), shown_.end(), [](const Run& a, const Run& b) {
      return a.cell.top() < b.cell.top();
    });
  }
  drawing_.clear();

  QString oldText;
  oldText.swap(text_);
  std::vector<QRect> oldBoxes;
  oldBoxes.swap(boxes_);
  compose();
  if (text_ != oldText) return Change::TEXT;
  if (boxes_ != oldBoxes) return Change::PLACES;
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
  for (const Run& run : shown_) {
    if (previous && run.cell.top() != previous->cell.top()) {
      endLine();
    } else if (previous && run.cell.left() > previous->cell.right() + 1) {
      text_.append(u'\t');
      boxes_.emplace_back(previous->cell.right() + 1, run.cell.top(),
                          run.cell.left() - previous->cell.right() - 1,
                          run.cell.height());
    }
    int x = run.cell.left();
    for (qsizetype i = 0; i < run.text.size(); ++i) {
      text_.append(run.text[i]);
      const int advance = run.advances[static_cast<std::size_t>(i)];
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
