#include "platform/page_text/page_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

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
  runs.push_back(Run{run.cell, chars.size(), run.count, run.look});
  chars.append(from.chars, run.first, run.count);
  const auto begin = from.advances.begin() + static_cast<std::ptrdiff_t>(run.first);
  advances.insert(advances.end(), begin, begin + static_cast<std::ptrdiff_t>(run.count));
}

namespace {

// The character told for each byte: a byte without one is U+FFFD.
constexpr std::array<char16_t, 256> TOLD_CHARS = [] {
  std::array<char16_t, 256> chars{};
  for (std::size_t b = 0; b < chars.size(); ++b)
    chars[b] = windows1252Char(static_cast<std::uint8_t>(b)).value_or(u'\uFFFD');
  return chars;
}();

// char_traits<char16_t> compares one character at a time; a family is
// compared for every run drawn.
bool sameFamily(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

}  // namespace

std::u16string_view PageText::keptFamily(std::u16string_view family) {
  if (family.empty()) return {};
  // Most runs are drawn in the face of the run before them.
  if (lastFamily_ < families_.size() && sameFamily(*families_[lastFamily_], family))
    return *families_[lastFamily_];
  for (lastFamily_ = 0; lastFamily_ < families_.size(); ++lastFamily_) {
    if (sameFamily(*families_[lastFamily_], family)) return *families_[lastFamily_];
  }
  families_.push_back(std::make_unique<const std::u16string>(family));
  return *families_.back();
}

void PageText::addRun(const TextDraw& text, const FaceMetrics& face, RunLook look,
                      ClientSize client) {
  if (text.bytes.empty()) return;
  std::int64_t width = 0;
  for (const std::uint8_t b : text.bytes) width += face.advances[b];
  const auto clampedWidth = static_cast<std::int32_t>(
      std::min<std::int64_t>(width, std::numeric_limits<std::int32_t>::max() / 2));
  const TextBox cell{text.x, text.y, clampedWidth, face.cellHeight};
  if (!cell.intersects(TextBox{0, 0, client.width, client.height})) return;
  // One character per byte, so that every character has its box.
  const std::size_t first = drawing_.chars.size();
  drawing_.chars.resize(first + text.bytes.size());
  drawing_.advances.resize(first + text.bytes.size());
  for (std::size_t i = 0; i < text.bytes.size(); ++i) {
    const std::uint8_t b = text.bytes[i];
    drawing_.chars[first + i] = TOLD_CHARS[b];
    drawing_.advances[first + i] = face.advances[b];
  }
  look.family = keptFamily(look.family);
  look.pixelSize = face.pixelSize;
  look.textColor = text.textColor;
  look.backColor.reset();
  if (text.mode == BackgroundMode::Opaque) look.backColor = text.backColor;
  drawing_.runs.push_back(
      Run{cell, first, drawing_.chars.size() - first, std::move(look)});
}

PageText::Change PageText::present(const TextBox& painted, ClientSize client, Move move) {
  const TextBox whole{0, 0, client.width, client.height};
  if (!whole.empty() && painted.left <= 0 && painted.top <= 0 &&
      painted.right() >= whole.right() && painted.bottom() >= whole.bottom()) {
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
  std::swap(previousLines_, lines_);
  lines_.clear();
  spans_.clear();
  previousCaret_ = caret_;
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
  auto lineText = [](const std::u16string& text, const Line& line) {
    return std::u16string_view(text).substr(
        static_cast<std::size_t>(line.start),
        static_cast<std::size_t>(line.end - line.start));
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
  const auto offset = [this] { return static_cast<int>(text_.size()); };
  auto endLine = [&] {
    if (!previous) return;
    lines_.back().end = offset();
    text_.push_back(u'\n');
    boxes_.push_back(
        TextBox{previous->cell.right(), previous->cell.top, 0, previous->cell.height});
  };
  for (const Run& run : shown_.runs) {
    const bool newLine = !previous || run.cell.top != previous->cell.top;
    if (previous && newLine) {
      endLine();
    } else if (previous && run.cell.left > previous->cell.right()) {
      text_.push_back(u'\t');
      boxes_.push_back(TextBox{previous->cell.right(), run.cell.top,
                               run.cell.left - previous->cell.right(), run.cell.height});
    }
    if (newLine) lines_.push_back(Line{offset(), 0, run.look.headingLevel});
    const int start = offset();
    text_.append(shown_.chars, run.first, run.count);
    spans_.push_back(RunSpan{start, offset(), &run.look});
    std::int32_t x = run.cell.left;
    for (std::size_t i = 0; i < run.count; ++i) {
      const std::int32_t advance = shown_.advances[run.first + i];
      boxes_.push_back(TextBox{x, run.cell.top, advance, run.cell.height});
      x += advance;
    }
    previous = &run;
  }
  endLine();
  caret_ = std::min(caret_, offset());
}

TextBox PageText::characterBox(int offset) const {
  if (offset < 0 || static_cast<std::size_t>(offset) >= boxes_.size()) return {};
  return boxes_[static_cast<std::size_t>(offset)];
}

int PageText::offsetAt(std::int32_t x, std::int32_t y) const {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (boxes_[i].contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

PageText::LookRange PageText::lookAt(int offset) const {
  if (offset < 0 || offset >= static_cast<int>(text_.size()) || spans_.empty()) return {};
  // The run whose characters, and the tab or line end after them, hold the
  // offset; then its neighbours of the same look.
  const auto after =
      std::upper_bound(spans_.begin(), spans_.end(), offset,
                       [](int at, const RunSpan& span) { return at < span.start; });
  std::size_t first = static_cast<std::size_t>(after - spans_.begin()) - 1;
  std::size_t last = first;
  const RunLook& look = *spans_[first].look;
  while (first > 0 && *spans_[first - 1].look == look) --first;
  while (last + 1 < spans_.size() && *spans_[last + 1].look == look) ++last;
  const int end =
      last + 1 < spans_.size() ? spans_[last + 1].start : static_cast<int>(text_.size());
  return LookRange{&look, spans_[first].start, end};
}

int PageText::movedCaret() const {
  const int end = static_cast<int>(text_.size());
  return end == previousCaret_ ? end - 1 : end;
}

bool PageText::setCaret(int offset) {
  if (offset < 0 || offset > static_cast<int>(text_.size())) return false;
  caret_ = offset;
  return true;
}

bool PageText::select(int start, int end) {
  if (start > end) std::swap(start, end);
  if (start < 0 || end > static_cast<int>(text_.size()) || start == end) return false;
  selection_ = std::pair(start, end);
  caret_ = end;
  return true;
}

}  // namespace platform
