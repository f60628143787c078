// The page text as the hosts gather it from their paints, with a face whose
// every byte is 8 pixels wide and whose cell is 16 high: the lines and the
// room between runs, the characters told, and what a page of text for a
// reader is built from (each line's heading level, each run's span and
// look).
#include "platform/page_text/page_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace platform {
namespace {

constexpr int ADVANCE = 8;

FaceMetrics evenFace() {
  FaceMetrics face;
  face.pixelSize = 14;
  face.cellHeight = 16;
  face.advances.fill(ADVANCE);
  return face;
}

class Page {
 public:
  void add(std::int32_t x, std::int32_t y, const char* bytes, RunLook look = {},
           BackgroundMode mode = BackgroundMode::Opaque) {
    const TextDraw draw{
        .font = {},
        .x = x,
        .y = y,
        .bytes = {reinterpret_cast<const std::uint8_t*>(bytes), std::strlen(bytes)},
        .extent = {},
        .textColor = 0x0000FF,
        .backColor = 0x00FFFF,
        .mode = mode};
    text.addRun(draw, face_, std::move(look), CLIENT);
  }
  PageText::Change present() { return text.present(TextBox{0, 0, 200, 100}, CLIENT); }

  static constexpr ClientSize CLIENT{200, 100};
  PageText text;

 private:
  FaceMetrics face_ = evenFace();
};

// Runs that touch follow each other, room between two runs of a line is a
// tab, another top edge starts a line; a run wholly outside the client area
// is left out, one that reaches into it is kept, and a byte without a
// character is told as U+FFFD.
TEST(PageText, GathersLinesRoomAndCharactersFromThePaint) {
  Page page;
  page.add(5, 0, "ab");
  page.add(5 + 2 * ADVANCE, 0, "cd");
  page.add(100, 0, "e");
  page.add(-15, 16, "\x01xy");  // its last character is inside
  page.add(5, 100, "below");
  page.add(-40, 32, "left");
  page.add(5, 48, "\xE9\x80");
  EXPECT_EQ(page.present(), PageText::Change::TEXT);
  EXPECT_EQ(page.text.text(), u"abcd\te\n\uFFFDxy\n\u00E9\u20AC\n");

  EXPECT_EQ(page.text.characterBox(4), (TextBox{5 + 4 * ADVANCE, 0, 100 - 37, 16}));
  EXPECT_EQ(page.text.characterBox(9), (TextBox{-15 + 2 * ADVANCE, 16, ADVANCE, 16}));
  EXPECT_EQ(page.text.characterBox(6), (TextBox{100 + ADVANCE, 0, 0, 16}));
  EXPECT_EQ(page.text.characterBox(14), TextBox{});
  EXPECT_EQ(page.text.offsetAt(100, 15), 5);
  EXPECT_EQ(page.text.offsetAt(150, 15), -1);
}

// Each line has the heading level of its first run, as a tagged page calls
// it; each run its span in the text, without the tab or line end after it,
// and its look with the face's size and the draw's colours.
TEST(PageText, LinesAndRunsCarryTheHeadingLevelsAndLooks) {
  Page page;
  RunLook heading;
  heading.weight = 700;
  heading.headingLevel = 2;
  RunLook marked;
  marked.italic = true;
  marked.strikeOut = true;
  page.add(5, 0, "Title", heading);
  page.add(5 + 5 * ADVANCE, 0, " end");
  page.add(5, 40, "plain ");
  page.add(100, 40, "late", heading);
  page.add(5, 56, "x", marked, BackgroundMode::Transparent);
  page.present();
  ASSERT_EQ(page.text.text(), u"Title end\nplain \tlate\nx\n");

  using Span = std::tuple<int, int, int>;
  std::vector<Span> lines;
  for (const PageText::Line& line : page.text.lines())
    lines.emplace_back(line.start, line.end, line.headingLevel);
  EXPECT_EQ(lines, (std::vector<Span>{{0, 9, 2}, {10, 21, 0}, {22, 23, 0}}));

  const std::vector<PageText::RunSpan>& runs = page.text.runs();
  std::vector<Span> spans;
  for (const PageText::RunSpan& run : runs)
    spans.emplace_back(run.start, run.end, run.look->headingLevel);
  EXPECT_EQ(spans, (std::vector<Span>{
                       {0, 5, 2}, {5, 9, 0}, {10, 16, 0}, {17, 21, 2}, {22, 23, 0}}));
  EXPECT_EQ(runs[0].look->weight, 700);
  EXPECT_EQ(runs[0].look->pixelSize, 14);
  EXPECT_EQ(runs[0].look->textColor, COLORREF{0x0000FF});
  EXPECT_EQ(runs[0].look->backColor, COLORREF{0x00FFFF});
  EXPECT_TRUE(runs[4].look->italic && runs[4].look->strikeOut);
  EXPECT_EQ(runs[4].look->backColor, std::nullopt);
}

// A host hands each run the family of the face it drew with only for the
// call (the Qt host lends its face's own string); the page keeps what it
// was told after the face's string is gone, also when the page moves, and
// a family it knows already takes no room again.
TEST(PageText, KeepsTheFamiliesItIsToldBeyondTheCall) {
  Page page;
  for (const std::u16string_view name :
       {u"Liberation Sans", u"Liberation Serif", u"Liberation Sans"}) {
    RunLook look;
    std::u16string lent(name);
    look.family = lent;
    page.add(5, 0, "ab", look);
    lent.assign(lent.size(), u'#');
  }
  page.add(5, 16, "no face");
  page.present();
  PageText moved = std::move(page.text);
  const std::vector<PageText::RunSpan>& runs = moved.runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].look->family, u"Liberation Sans");
  EXPECT_EQ(runs[1].look->family, u"Liberation Serif");
  EXPECT_EQ(runs[2].look->family, u"Liberation Sans");
  EXPECT_EQ(runs[0].look->family.data(), runs[2].look->family.data());
  EXPECT_TRUE(runs[3].look->family.empty());
}

}  // namespace
}  // namespace platform
