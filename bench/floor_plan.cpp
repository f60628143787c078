/*
 * Turns a FloorPlan into lines of text and back. Each line opens with a word for its kind,
 * followed by fields split by blanks in the same order on both sides, so a change to the writer
 * needs the same change in the reader. Reading goes through Fields, whose calls must follow that
 * order because each number read is consumed. A text of several plans is cut apart before each is
 * read by itself, so face numbers start again with every plan.
 */
#include "floor_plan.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>

namespace yox::bench {

std::string writeFloorPlan(const FloorPlan& plan) {
  std::ostringstream out;
  out << "page " << plan.width << ' ' << plan.height << '\n';
  // The path last: it may hold blanks.
  for (const PlannedFace& face : plan.faces) {
    out << "face " << face.index << ' ' << face.pixelSize << ' ' << face.path << '\n';
  }
  // The order of operations is kept, since later ones paint over earlier ones.
  for (const PlannedOperation& op : plan.operations) {
    switch (op.kind) {
      case PlannedOperation::Kind::Fill:
        out << "fill " << op.x << ' ' << op.y << ' ' << op.width << ' ' << op.height
            << ' ' << op.color;
        break;
      case PlannedOperation::Kind::Glyphs:
        // The count goes ahead of the id and x pairs so that the reader can size its vector first.
        // Two glyphs in face 0 and color 0 on baseline 40 read "glyphs 0 0 40 2 36 10 37 18".
        out << "glyphs " << op.face << ' ' << op.color << ' ' << op.y << ' '
            << op.glyphs.size();
        for (const PlannedGlyph& glyph : op.glyphs)
          out << ' ' << glyph.id << ' ' << glyph.x;
        break;
      case PlannedOperation::Kind::Rule:
        out << "rule " << op.x << ' ' << op.y << ' ' << op.x2 << ' ' << op.y2 << ' '
            << op.lineWidth << ' ' << op.color;
        break;
    }
    out << '\n';
  }
  return out.str();
}

namespace {

// The fields of one line, read as numbers where the floor wants them: the
// floor reads its plan inside its timed run, so this stays plain.
class Fields {
 public:
  explicit Fields(std::string_view line) : rest_(line) {}

  std::string_view word() {
    while (!rest_.empty() && rest_.front() == ' ') rest_.remove_prefix(1);
    // At the last word find gives npos, which the minimum turns into the rest of the line. A line
    // already used up gives an empty word.
    const std::size_t end = std::min(rest_.find(' '), rest_.size());
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return word;
  }
  template <typename Number>
  Number number() {
    const std::string_view text = word();
    Number value{};
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word has to be the number: "12x" stops at the x and a missing field is an empty
    // word, so both throw, as does a value too large for Number.
    if (error != std::errc{} || end != text.data() + text.size()) {
      throw std::runtime_error("floor plan: not a number: " + std::string(text));
    }
    return value;
  }
  // Everything after the next blank.
  std::string_view rest() {
    // One blank goes, the separator, so a path that itself begins with blanks keeps them.
    if (!rest_.empty() && rest_.front() == ' ') rest_.remove_prefix(1);
    return rest_;
  }

 private:
  std::string_view rest_;
};

}  // namespace

FloorPlan readFloorPlan(std::string_view text) {
  FloorPlan plan;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    Fields fields(text.substr(0, end));
    // The last line may lack its newline, and end + 1 would then lie past the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::string_view kind = fields.word();
    if (kind.empty()) continue;
    if (kind == "page") {
      plan.width = fields.number<int>();
      plan.height = fields.number<int>();
      continue;
    }
    if (kind == "face") {
      PlannedFace face;
      face.index = fields.number<int>();
      face.pixelSize = fields.number<int>();
      face.path = std::string(fields.rest());
      plan.faces.push_back(std::move(face));
      continue;
    }
    PlannedOperation op;
    if (kind == "fill") {
      op.kind = PlannedOperation::Kind::Fill;
      op.x = fields.number<int>();
      op.y = fields.number<int>();
      op.width = fields.number<int>();
      op.height = fields.number<int>();
      op.color = fields.number<std::uint32_t>();
    } else if (kind == "glyphs") {
      op.kind = PlannedOperation::Kind::Glyphs;
      op.face = fields.number<int>();
      op.color = fields.number<std::uint32_t>();
      op.y = fields.number<int>();
      op.glyphs.resize(fields.number<std::size_t>());
      for (PlannedGlyph& glyph : op.glyphs) {
        glyph.id = fields.number<std::uint32_t>();
        glyph.x = fields.number<int>();
      }
      // The check is against the faces read so far, so face lines must come before the runs that
      // use them, as writeFloorPlan puts them.
      if (op.face < 0 || static_cast<std::size_t>(op.face) >= plan.faces.size()) {
        throw std::runtime_error("floor plan: a run of a face not given");
      }
    } else if (kind == "rule") {
      op.kind = PlannedOperation::Kind::Rule;
      op.x = fields.number<int>();
      op.y = fields.number<int>();
      op.x2 = fields.number<int>();
      op.y2 = fields.number<int>();
      op.lineWidth = fields.number<int>();
      op.color = fields.number<std::uint32_t>();
    } else {
      throw std::runtime_error("floor plan: unknown line " + std::string(kind));
    }
    plan.operations.push_back(std::move(op));
  }
  if (plan.width <= 0 || plan.height <= 0)
    throw std::runtime_error("floor plan: no page");
  return plan;
}

std::vector<FloorPlan> readFloorPlans(std::string_view text) {
  std::vector<FloorPlan> plans;
  while (!text.empty()) {
    // The newline stays with the earlier plan. In "page 10 20\npage 30 40\n" the match is at 10,
    // so the first 11 bytes are one plan; the rest then begins with "page ", which has no newline
    // before it and is not matched again.
    const std::size_t next = text.find("\npage ");
    const std::size_t end = next == std::string_view::npos ? text.size() : next + 1;
    plans.push_back(readFloorPlan(text.substr(0, end)));
    text.remove_prefix(end);
  }
  if (plans.empty()) throw std::runtime_error("floor plan: no page");
  return plans;
}

}  // namespace yox::bench
