// The page layout: runs, word wrap, tab stops, line ends, the page start and
// the stop at the bottom, read back from the drawing trace. Fixed metrics:
// the base font is 16 high and 8 pixels per byte; the right limit is the
// client width - 10.
#include "render/page_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_loader.h"
#include "platform/user.h"
#include "render/page_layout.h"
#include "render_harness.h"
#include "shell/main_window.h"
#include "testing/platform_seams.h"

namespace yox::test {

using namespace win16;
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct LayoutCase {
  const char* name;
  std::string document;
  platform::ClientSize client;
  std::int16_t scroll;
  Lines expected;
};

const LayoutCase LAYOUT_CASES[] = {
    // Right limit 101: " b" ends on it and stays; " cc" moves without its
    // space.
    {"wrap_drops_one_space_and_exact_fit_stays",
     "aaaaaaaaaa b cc dd",
     {111, 100},
     0,
     {"5,0:aaaaaaaaaa", "85,0: b", "5,16:cc", "21,16: dd"}},
    {"three_spaces_make_two_space_runs",
     "a   b",
     {400, 300},
     0,
     {"5,0:a", "13,0: ", "21,0: ", "29,0: b"}},
    // Right limit 30: the first space run does not fit, moves and draws
    // nothing.
    {"space_run_that_does_not_fit_only_moves",
     "aaa   b",
     {40, 100},
     0,
     {"5,0:aaa", "5,16: ", "13,16: b"}},
    {"leading_spaces_keep_the_indentation",
     "  ab\r\n cd",
     {400, 300},
     0,
     {"5,0: ", "13,0: ab", "5,16: cd"}},
    // Right limit 50: the word wider than the line leaves the first line
    // empty.
    {"word_wider_than_the_line",
     "abcdefghijkl\r\nx",
     {60, 100},
     0,
     {"5,16:abcdefghijkl", "5,32:x"}},
    {"tabs_from_the_margin_and_between_stops",
     "\ta\tb",
     {400, 300},
     0,
     {"85,0:a", "165,0:b"}},
    {"tab_from_a_stop_goes_to_the_next",
     "aaaaaaaaaa\tb",
     {400, 300},
     0,
     {"5,0:aaaaaaaaaa", "165,0:b"}},
    {"two_tabs_in_a_row", "\t\tb", {400, 300}, 0, {"165,0:b"}},
    // Right limit 90: the stop at 165 lies beyond it, so the next run wraps.
    {"tab_beyond_the_right_limit",
     "aaaaaaaaaa\tb",
     {100, 100},
     0,
     {"5,0:aaaaaaaaaa", "5,16:b"}},
    {"cr_lf_bare_cr_lone_lf_and_cr_cr_lf",
     "a\r\nb\rc\nd\r\r\ne",
     {400, 300},
     0,
     {"5,0:a", "5,16:b", "5,32:c\nd", "5,64:e"}},
    {"lf_before_cr_is_a_character", "x\n\ry", {400, 300}, 0, {"5,0:x\n", "5,16:y"}},
    {"ordinary_bytes_stay_in_the_run",
     "a>b\0c\x01\xE9\xFF"s,
     {400, 300},
     0,
     {"5,0:a>b\0c\x01\xE9\xFF"s}},
    {"text_without_final_cr_is_flushed", "ab cd", {400, 300}, 0, {"5,0:ab", "21,0: cd"}},
    {"empty_document", "", {400, 300}, 0, {}},
    {"scroll_past_cr_lf",
     "l0\r\nl1\rl2\r\nl3",
     {400, 300},
     1,
     {"5,0:l1", "5,16:l2", "5,32:l3"}},
    {"scroll_past_bare_cr", "l0\r\nl1\rl2\r\nl3", {400, 300}, 2, {"5,0:l2", "5,16:l3"}},
    {"scroll_to_the_last_line", "l0\r\nl1\rl2\r\nl3", {400, 300}, 3, {"5,0:l3"}},
    {"scroll_skips_only_one_lf", "a\r\n\nb", {400, 300}, 1, {"5,0:\nb"}},
    {"largest_scroll_after_final_cr_lf_is_empty", "a\r\nb\r\n", {400, 300}, 2, {}},
    {"largest_scroll_after_final_bare_cr_is_empty", "a\rb\r", {400, 300}, 2, {}},
    // Bottom 32: a line whose top is on the bottom edge is still laid out.
    {"stop_below_the_bottom_edge",
     "a\r\nb\r\nc\r\nd",
     {400, 32},
     0,
     {"5,0:a", "5,16:b", "5,32:c"}},
    // Bottom 16, right limit 50: the wrap that moves below the bottom draws
    // its run before the stop test ends the page.
    {"stop_after_a_wrap_below_the_bottom",
     "aaaa bbbb cccc dddd",
     {60, 16},
     0,
     {"5,0:aaaa", "5,16:bbbb", "5,32:cccc"}},
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, DrawsTheExpectedRuns) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(renderLines(c.document, c.client, c.scroll), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Page, LayoutTest, ::testing::ValuesIn(LAYOUT_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TabStop, IsTheFirstStopRightOfX) {
  const struct {
    INT x;
    INT stop;
  } cases[] = {{-20, 85}, {0, 85},    {5, 85},    {84, 85},
               {85, 165}, {164, 165}, {165, 245}, {1000, 1045}};
  for (const auto& c : cases) EXPECT_EQ(nextTabStop(c.x), c.stop) << "x = " << c.x;
}

TEST(Paint, RecordsTheClientAreaAndScrollPosition) {
  Viewer viewer({200, 100});
  viewer.load("a\r\nb\r\nc");
  viewer.scroll(1);
  const std::vector<TraceOp> ops = viewer.paint();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(describe(ops[0]), "paint 200x100 s1");
  EXPECT_EQ(describe(ops[1]), "5,0:b");
  EXPECT_EQ(describe(ops[2]), "5,16:c");
}

TEST(Paint, WithoutDocumentOnlyErases) {
  Viewer viewer({200, 100});
  EXPECT_EQ(viewer.paintLines(), Lines{});
}

TEST(Paint, LeavesOtherWindowsToTheirDefault) {
  Viewer viewer;
  const HandlerResult result = onPaint(HWND{0x7777}, WM_PAINT, 0, 0);
  EXPECT_EQ(result.outcome, HandlerOutcome::NotHandled);
  EXPECT_EQ(onPaint(mainWindow, WM_PAINT, 0, 0).outcome, HandlerOutcome::Handled);
}

// Widths and counts are 32-bit: a run of 40,000 bytes, and a heading run of
// 2,000 bytes 40,000 pixels wide, are each measured and drawn whole.
TEST(Paint, MeasuresAndDrawsLongRunsWhole) {
  const struct {
    std::string document;
    std::size_t bytes;
    std::int64_t y, w, h;
  } cases[] = {
      {std::string(40000, 'a'), 40000, 16, 320000, 16},
      {"<H1>" + std::string(2000, 'b'), 2000, 40, 40000, 40},
  };
  for (const auto& c : cases) {
    Viewer viewer({640, 480});
    viewer.load(c.document);
    const std::vector<TraceOp> ops = viewer.paint();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].text.size(), c.bytes);
    EXPECT_EQ(ops[1].x, 5);
    EXPECT_EQ(ops[1].y, c.y);
    EXPECT_EQ(ops[1].w, c.w);
    EXPECT_EQ(ops[1].h, c.h);
  }
}

// Moves past the 16-bit coordinate range stop at its edge, as the advance
// after text output does, instead of jumping back to negative coordinates: a
// tab after a very wide run, and a line end below y = 32767.
TEST(Paint, MovesBeyondTheCoordinateRangeStopAtItsEdge) {
  const struct {
    std::string document;
    platform::ClientSize client;
    std::int64_t x, y;
  } cases[] = {
      // The run leaves x at 32767; the tab stop beyond it is 32767 too, so
      // "y" no longer fits and wraps below.
      {std::string(4100, 'x') + "\ty", {100, 100}, 5, 32},
      // 2,048 line ends of 16 pixels end at the bottom edge of the range.
      {std::string(2048, '\r') + "x", {100, 32767}, 5, 32767},
  };
  for (const auto& c : cases) {
    Viewer viewer(c.client);
    viewer.load(c.document);
    const std::vector<TraceOp> ops = viewer.paint();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back().text, c.document.substr(c.document.size() - 1));
    EXPECT_EQ(ops.back().x, c.x);
    EXPECT_EQ(ops.back().y, c.y);
  }
}

// One font made by the viewer lives after each paint, and no pen: the rule's
// pen is freed at the end of the paint, and each font replaced is deleted.
TEST(Paint, RepeatedPaintsLeaveNoObjectsBehind) {
  using platform::testing::GdiKind;
  using platform::testing::liveObjects;
  Viewer viewer;
  viewer.load("<H1>a</H><LINE>b\r\n<B>c<FONT R>d</B><COLOR $0000FF>e<LINE>");
  viewer.paint();
  EXPECT_EQ(liveObjects(GdiKind::Font), 1);
  EXPECT_EQ(liveObjects(GdiKind::Pen), 0);
  const int brushes = liveObjects(GdiKind::Brush);
  for (int i = 0; i < 999; ++i) viewer.paint();
  EXPECT_EQ(liveObjects(GdiKind::Font), 1);
  EXPECT_EQ(liveObjects(GdiKind::Pen), 0);
  EXPECT_EQ(liveObjects(GdiKind::Brush), brushes);
}

}  // namespace
}  // namespace yox::test
