/*
 * Turns the trace of a drawn page into a FloorPlan, doing all font lookup and glyph placement
 * ahead of the drawing. Operations are appended in painting order, so each run's parts stack as
 * they are added and the rules lie over all the text. Faces are gathered on the way and numbered
 * by first use, and runs refer to them by that number.
 */
#include "page_plan.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/fonts/face_library.h"

namespace yox::bench {

// The page as the raster host draws it, worked out through the same face
// metrics: the window's background, then per run its cell, its glyphs (only
// those that can touch the page, as the host keeps them) and its underline
// and strike-out, then the rules.
FloorPlan floorPlanOf(const yox::testing::PageTrace& page) {
  platform::FaceLibrary library;
  FloorPlan plan;
  plan.width = page.clientWidth;
  plan.height = page.clientHeight;
  std::map<std::tuple<std::string, int, int>, int> faceIndex;
  const auto fill = [&plan](int x, int y, int width, int height, std::uint32_t color) {
    // Empty areas add no operation, so callers need not check for a zero thickness or width.
    if (width <= 0 || height <= 0) return;
    PlannedOperation op;
    op.kind = PlannedOperation::Kind::Fill;
    op.x = x;
    op.y = y;
    op.width = width;
    op.height = height;
    op.color = color;
    plan.operations.push_back(std::move(op));
  };
  fill(0, 0, plan.width, plan.height, kWindowBackground);
  for (const yox::testing::TracedText& text : page.texts) {
    platform::FaceKey key;
    key.face = text.face;
    key.height = static_cast<std::int16_t>(text.fontHeight);
    key.weight = static_cast<std::int16_t>(text.weight);
    key.italic = text.italic ? 1 : 0;
    const platform::FaceMetrics m = library.realise(key);
    fill(text.x, text.y, text.width, text.height, text.backColor);
    const int baseline = text.y + m.ascent;
    // A face without a file adds no glyphs, but the run's cell and lines are still drawn.
    if (!m.file.path.empty()) {
      // The number offered is the next free slot in plan.faces, used only if the key is new;
      // otherwise the earlier number stands.
      const auto [it, added] = faceIndex.try_emplace(
          {m.file.path, m.file.index, m.pixelSize}, static_cast<int>(plan.faces.size()));
      if (added) plan.faces.push_back({m.file.path, m.file.index, m.pixelSize});
      PlannedOperation run;
      run.kind = PlannedOperation::Kind::Glyphs;
      run.face = it->second;
      run.y = baseline;
      run.color = text.textColor;
      int x = text.x;
      for (const char c : text.bytes) {
        // A plain char may be signed, and bytes from 128 up would then index the tables below
        // zero.
        const auto b = static_cast<std::uint8_t>(c);
        // One em of slack on each side allows for glyphs that reach beyond their advance. At width
        // 600 and 16 pixels the run stops at x = 616, and a glyph with advance 8 is kept from x =
        // -24 on.
        if (x >= plan.width + m.pixelSize) break;
        if (x + m.advances[b] + m.pixelSize >= 0)
          run.glyphs.push_back({m.glyphs[b], x, b});
        x += m.advances[b];
      }
      if (!run.glyphs.empty()) plan.operations.push_back(std::move(run));
    }
    if (text.underline) {
      fill(text.x, baseline + m.underlineOffset, text.width, m.underlineThickness,
           text.textColor);
    }
    if (text.strikeOut) {
      fill(text.x, baseline - m.strikeOutOffset, text.width, m.strikeOutThickness,
           text.textColor);
    }
  }
  for (const yox::testing::TracedLine& line : page.lines) {
    if (line.width <= 0) continue;
    PlannedOperation rule;
    rule.kind = PlannedOperation::Kind::Rule;
    rule.x = line.x1;
    rule.y = line.y1;
    rule.x2 = line.x2;
    rule.y2 = line.y2;
    rule.lineWidth = line.width;
    rule.color = line.color;
    plan.operations.push_back(std::move(rule));
  }
  return plan;
}

}  // namespace yox::bench
