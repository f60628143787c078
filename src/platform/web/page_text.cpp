#include "platform/web/page_text.h"

#include <algorithm>
#include <limits>

#include "platform/fonts/code_page_1252.h"

namespace platform {

bool TextBox::intersects(const TextBox& other) const {
  return !empty() && !other.empty() && left < other.right() && other.left < right() &&
         top < other.bottom() && other.top < bottom();
}

bool TextBox::contains(std::int32_t x, std::int32_t y) const {
  return x >= left && x < right() && y >= top && y < bottom();
}

void PageText::Runs::clear() {
  runs.clear();
  chars.clear();
  advances.clear();
}

void PageText::Runs::append(const Runs& from, const Run& run) {
  runs.push_back(Run{run.cell, chars.size(), run.count});
  chars.append(from.chars, run.first, run.count);
  const auto begin = from.advances.begin() + static_cast<std::ptrdiff_t>(run.first);
  advances.insert(advances.end(), begin, begin + static_cast<std::ptrdiff_t>(run.count));
}

void PageText::addRun(std::int32_t x, std::int32_t y, std::span<const std::uint8_t> bytes,
                      const FaceMetrics& face, ClientSize client) {
  if (bytes.empty()) return;
  const std::size_t first = drawing_.chars.size();
  std::int64_t width = 0;
  for (const std::uint8_t b : bytes) {
    drawing_.chars.push_back(windows1252Char(b).value_or(u'\uFFFD'));
    const std::int32_t advance = face.advances[b];
    drawing_.advances.push_back(advance);
    width += advance;
  }
  const auto clampedWidth = static_cast<std::int32_t>(
      std::min<std::int64_t>(width, std::numeric_limits<std::int32_t>::max() / 2));
  const TextBox cell{x, y, clampedWidth, face.cellHeight};
  if (!cell.intersects(TextBox{0, 0, client.width, client.height})) {
    drawing_.chars.resize(first);
    drawing_.advances.resize(first);
    return;
  }
  drawing_.runs.push_back(Run{cell, first, drawing_.chars.size() - first});
}

PageText::Change PageText::present(const TextBox& painted, ClientSize client) {
  const TextBox whole{0, 0, client.width, client.height};
  if (painted.left <= 0 && painted.top <= 0 && painted.right() >= whole.right() &&
      painted.bottom() >= whole.bottom()) {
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
    std::stable_sort(merged.runs.begin(), merged.runs.end(),
                     [](const Run& a, const Run& b) { return a.cell.top < b.cell.top; });
    std::swap(shown_, merged);
  }
  drawing_.clear();

  std::swap(previousText_, text_);
  text_.clear();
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
    text_.push_back(u'\n');
    boxes_.push_back(
        TextBox{previous->cell.right(), previous->cell.top, 0, previous->cell.height});
  };
  for (const Run& run : shown_.runs) {
    if (previous && run.cell.top != previous->cell.top) {
      endLine();
    } else if (previous && run.cell.left > previous->cell.right()) {
      text_.push_back(u'\t');
      boxes_.push_back(TextBox{previous->cell.right(), run.cell.top,
                               run.cell.left - previous->cell.right(), run.cell.height});
    }
    text_.append(shown_.chars, run.first, run.count);
    std::int32_t x = run.cell.left;
    for (std::size_t i = 0; i < run.count; ++i) {
      const std::int32_t advance = shown_.advances[run.first + i];
      boxes_.push_back(TextBox{x, run.cell.top, advance, run.cell.height});
      x += advance;
    }
    previous = &run;
  }
  endLine();
}

TextBox PageText::characterBox(std::size_t offset) const {
  if (offset >= boxes_.size()) return {};
  return boxes_[offset];
}

std::int64_t PageText::offsetAt(std::int32_t x, std::int32_t y) const {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (boxes_[i].contains(x, y)) return static_cast<std::int64_t>(i);
  }
  return -1;
}

}  // namespace platform
