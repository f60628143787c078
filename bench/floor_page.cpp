/*
 * Turns a floor plan into an HTML page that replays it on one canvas. The plan's faces become a
 * list of font files to load and a list of CSS fonts, and its operations become literal arrays
 * that a short script walks in order. Nothing is drawn until the fonts have loaded, since canvas
 * text drawn earlier would keep a fallback face.
 */
#include "floor_page.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "css_color.h"
#include "platform/fonts/code_page_1252.h"

namespace yox::bench {

namespace {

// The character the viewer's page draws for a byte, as a JavaScript string:
// empty for the blanks (no ink, so the page draws nothing), the
// missing-glyph box for a byte that the face has no glyph for.
std::string glyphString(const PlannedGlyph& glyph) {
  const auto c = platform::windows1252Char(glyph.byte);
  if (c == u' ' || c == u'\u00A0') return "";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\"\\u%04x\"",
                glyph.id == 0 || !c ? 0x01u : static_cast<unsigned>(*c));
  return buffer;
}

}  // namespace

std::string browserFloorPage(const FloorPlan& plan) {
  std::ostringstream page;
  // One face of the page's for each font file, one font for each face and size.
  std::vector<std::string> files;
  // Has one entry for each plan face, in plan order and with repeats, because a glyph run refers
  // to its face by index. One file used at 16 and 35 pixels gives one entry in files and two here.
  std::ostringstream fonts;
  for (const PlannedFace& face : plan.faces) {
    // Only the file name is kept. The page loads it from a fonts directory beside itself, and two
    // paths with the same name count as one file.
    const std::string file = std::filesystem::path(face.path).filename().string();
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    fonts << "'" << face.pixelSize << "px \"floor " << file << "\"',";
  }
  page << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
          "<title>floor</title>\n<script>\nconst loaded = Promise.all([";
  // JavaScript ignores one trailing comma in an array literal, so the lists here and below need no
  // special last item.
  for (const std::string& file : files) page << "'" << file << "',";
  page << "].map((file) => {\n"
          "  const face = new FontFace(`floor ${file}`, `url(\"fonts/${file}\")`);\n"
          "  document.fonts.add(face);\n  return face.load();\n}));\n"
          "const fonts = ["
       << fonts.str()
       << "];\n</script>\n"
          "<style>html,body{margin:0;background:#fff}canvas{display:block}</style>\n"
          "</head><body>\n<canvas id=\"page\" width=\""
       << plan.width << "\" height=\"" << plan.height
       << "\"></canvas>\n<script>\n"
          "// [0, x, y, width, height, colour] a fill, [1, face, baseline, colour,\n"
          "// [x, character, ...]] a glyph run, [2, x1, y1, x2, y2, width, colour] a "
          "rule.\n"
          "const drawing = [";
  // The order must stay as planned, since later operations paint over earlier ones.
  for (const PlannedOperation& op : plan.operations) {
    switch (op.kind) {
      case PlannedOperation::Kind::Fill:
        page << "\n[0," << op.x << ',' << op.y << ',' << op.width << ',' << op.height
             << ",'" << cssColor(op.color) << "'],";
        break;
      case PlannedOperation::Kind::Glyphs: {
        page << "\n[1," << op.face << ',' << op.y << ",'" << cssColor(op.color) << "',[";
        for (const PlannedGlyph& glyph : op.glyphs) {
          const std::string text = glyphString(glyph);
          // A blank drops its x along with its text, because the script reads the list two entries
          // at a time. The other glyphs keep their own positions, so no gap closes up.
          if (!text.empty()) page << glyph.x << ',' << text << ',';
        }
        page << "]],";
        break;
      }
      case PlannedOperation::Kind::Rule:
        page << "\n[2," << op.x << ',' << op.y << ',' << op.x2 << ',' << op.y2 << ','
             << op.lineWidth << ",'" << cssColor(op.color) << "'],";
        break;
    }
  }
  // A rule of width 1 at y 20 is stroked at 20.5 and so covers pixel row 20 exactly, while an even
  // width needs no offset. The second mark waits for two nested animation frames: the first
  // callback runs before the frame with the drawing is painted, the second at the start of the
  // next one.
  page << R"(
];
loaded.then(() => {
  const context = document.getElementById('page').getContext('2d');
  let font = null;
  for (const op of drawing) {
    if (op[0] === 0) {
      context.fillStyle = op[5];
      context.fillRect(op[1], op[2], op[3], op[4]);
    } else if (op[0] === 1) {
      if (font !== op[1]) context.font = fonts[op[1]];
      font = op[1];
      context.fillStyle = op[3];
      const glyphs = op[4];
      for (let i = 0; i < glyphs.length; i += 2) context.fillText(glyphs[i + 1], glyphs[i], op[2]);
    } else {
      // As the viewer's page draws a rule: pixel centres on the half pixel.
      const offset = op[5] % 2 === 1 ? 0.5 : 0;
      context.strokeStyle = op[6];
      context.lineWidth = op[5];
      context.lineCap = op[5] > 1 ? 'round' : 'butt';
      context.beginPath();
      context.moveTo(op[1] + offset, op[2] + offset);
      context.lineTo(op[3] + offset, op[4] + offset);
      context.stroke();
    }
  }
  performance.mark('yoxview: first page');
  requestAnimationFrame(() => requestAnimationFrame(() => {
    performance.mark('yoxview: first page shown');
  }));
});
</script>
</body></html>
)";
  return page.str();
}

}  // namespace yox::bench
