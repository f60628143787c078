// Tags: how one is delimited and read, its code, and what each form does to
// the page, read back from the drawing trace. Client 400 x 300: right limit
// 390. Base font 16 high, 8 pixels per byte; headings h / 2 per byte.
#include "render/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_harness.h"

namespace yox::test {

using namespace win16;
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// At most 33 bytes of tag text are kept, so these two lengths stand on either side of the limit;
// X33 is the upper-cased text that both must give.
const std::string x33(33, 'x');
const std::string x34(34, 'x');
const std::string X33(33, 'X');

// The tag ends at the first ">", at the 34th byte of text, or where the document runs out,
// whichever comes first. Upper-casing goes beyond ASCII: 0xE0 becomes 0xC0 and 0xFE becomes 0xDE,
// while 0xDF and 0xFF stay, as do "{", "`" and "@", which border the letter ranges. A CR or LF
// inside the tag is kept as text.
TEST(ReadTag, DelimitsAndUpperCasesTheText) {
  const struct {
    std::string document;  // the "<" at index 0
    std::string text;
    // Index of the byte that closed the tag, so the page goes on at end + 1. In "<b>x" it is 2,
    // the ">"; in "<ab", which is not closed, it is 3, one past the last byte.
    std::int32_t end;
  } cases[] = {
      {"<b>x", "B", 2},
      {"<>", "", 1},
      {"<", "", 1},  // the "<" is the last byte: end is last + 1
      {"<ab", "AB", 3},
      {"<a\r\nb>c", "A\r\nB", 5},
      {"<" + x33 + ">", X33, 34},
      {"<" + x34 + ">", X33, 34},  // cut: the 34th byte ends the tag
      {"<" + x33, X33, 34},        // the document ends after 33 bytes
      {"<az\xDF\xE0\xF7\xFE\xFF{`@>", "AZ\xDF\xC0\xD7\xDE\xFF{`@", 11},
  };
  for (const auto& c : cases) {
    const auto* doc = reinterpret_cast<const std::uint8_t*>(c.document.data());
    // The text starts at index 1, behind the "<", and the third argument is the index of the last
    // byte, not the size. For the document "<" that index is 0, below the start, which makes an
    // empty range.
    const TagRead tag = readTag(doc, 1, static_cast<std::int32_t>(c.document.size()) - 1);
    EXPECT_EQ(tag.text, c.text) << c.document;
    EXPECT_EQ(tag.end, c.end) << c.document;
  }
}

// The first byte lands in the low eight bits: "H1" is 0x48 and 0x31, giving 0x3148. Bytes past the
// fourth are ignored, so "COLOR K" has the code of "COLO", and a shorter text counts as filled up
// with zeros, so "B" equals "B" with NULs behind it. Four 0xFF bytes give -1 because the code is
// signed.
TEST(TagCode, PacksTheFirstFourBytesLowFirst) {
  const struct {
    std::string text;
    std::int32_t code;
  } cases[] = {
      {"", 0},
      {"B", 0x42},
      {"H1", 0x3148},
      {"H6", 0x3648},
      {"/UL", 0x4C552F},
      {"COLOR K", 0x4F4C4F43},
      {"B\0\0\0X"s, 0x42},
      {"\xFF\xFF\xFF\xFF", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(tagCode(c.text), c.code) << c.text;
}

// One document and the lines a single paint of it must give, without the leading paint record. The
// name becomes part of a test name, so it is limited to letters, digits and underscores and must
// be unique in the table.
struct TagCase {
  const char* name;
  std::string document;
  Lines expected;
};

// Tags that match no form, and values that change nothing.
const char* const INERT_TAGS[] = {
    " B", "B ", "BOLD", "/H1", "H0", "H7", "H10", "A2", "HX", "H", "S", "U", "/", "COL",
    "LIN", "COLOUR $0000FF", "COLOR", "COLOR X", "FONT", "FONT X", "FONTR",
    // A background value beyond the 32-bit range has no effect at all.
    "COLOR K 1E10", "COLOR K -3E9", "COLOR K 2.15E9"};

// A dropped tag changes neither style nor position: "b" starts at 13, which is 5 plus the 8 pixels
// of "a". It still ends the run before it, so "a" and "b" are two outputs and not one "ab".
TEST(Tags, ThatMatchNoFormAreDropped) {
  for (const char* tag : INERT_TAGS) {
    // tag is a plain pointer, so the s suffix is what makes the + join strings.
    EXPECT_EQ(renderLines("a<"s + tag + ">b"), (Lines{"5,0:a", "13,0:b"})) << tag;
  }
}

// Positions can be worked out by hand: under H1 a byte is 40 / 2 = 20 pixels wide, so the run
// after "ab" starts at 5 + 40 = 45. A rule moves down one line height, draws there and moves down
// again: 16 and 32 in the base font, 40 and 80 under H1. A background value is cut to seven bytes,
// so "&H00FF00" is read as "&H00FF0", which is 000ff0. With 34 bytes of tag text the last one
// closes the tag, and the ">" behind it is drawn as text.
const TagCase TAG_CASES[] = {
    {"escape_draws_a_less_than_sign", "a<<>b", {"5,0:a", "13,0:<", "21,0:b"}},
    {"empty_tag_shows_nothing", "a<>b", {"5,0:a", "13,0:b"}},
    {"empty_tag_then_greater_than", "<>>x", {"5,0:>x"}},
    {"greater_than_is_text", "a>b", {"5,0:a>b"}},
    {"lower_case_tags", "<b>x</b>y", {"5,0:x [w700]", "13,0:y"}},
    {"short_form_padded_with_nuls", "<B\0\0\0Z>x"s, {"5,0:x [w700]"}},
    {"italic_underline_strike",
     "<I>a</I>b<UL>c</UL>d<STRIKE>e</STRIKE>f<stri>g</str>h",
     {"5,0:a [i]", "13,0:b", "21,0:c [u]", "29,0:d", "37,0:e [s]", "45,0:f", "53,0:g [s]",
      "61,0:h"}},
    {"cr_resets_every_attribute",
     "<I><UL><STRI><B><FONT T><COLOR $0000FF><COLOR K $00FF00>a\r\nb",
     {"5,0:a [Courier New w700 i u s fg=0000ff bg=00ff00]", "5,16:b"}},

    // Headings.
    {"heading_closed_by_its_slash_h",
     "<H1>Title</H>rest\r\nnext",
     {"5,0:Title [h40 w700]", "5,40:next"}},
    {"heading_closed_by_cr", "<H1>Title\r\nnext", {"5,0:Title [h40 w700]", "5,40:next"}},
    {"slash_h_keeps_the_line_style_but_cr_resets_it",
     "<I><COLOR $0000FF><H2>T</H>\r\nnext\r\nlast",
     {"5,0:T [h36 w700 i fg=0000ff]", "5,36:next [i fg=0000ff]", "5,52:last"}},
    {"cr_after_a_heading_resets_everything",
     "<I><COLOR $0000FF><H2>T\r\nnext",
     {"5,0:T [h36 w700 i fg=0000ff]", "5,36:next"}},
    {"slash_h_takes_a_bare_cr", "<H1>a</H>x\rb", {"5,0:a [h40 w700]", "5,40:b"}},
    {"slash_h_takes_one_line_end_only",
     "<H1>a</H>\r\r\nb",
     {"5,0:a [h40 w700]", "5,56:b"}},
    {"slash_h_without_cr_takes_the_rest", "<H1>a</H>b<B>c", {"5,0:a [h40 w700]"}},
    {"bold_inside_a_heading",
     "<H1>ab<B>cd</B>ef",
     {"5,0:ab [h40 w700]", "45,0:cd [h40 w700]", "85,0:ef [h40]"}},
    {"slash_h_ends_a_bold_started_before",
     "<B>a<H1>b</H>\r\nc",
     {"5,0:a [w700]", "13,0:b [h40 w700]", "5,40:c"}},
    {"heading_in_the_middle_of_a_line",
     "ab<H1>cd\r\ne",
     {"5,0:ab", "21,0:cd [h40 w700]", "5,40:e"}},
    {"line_is_as_tall_as_its_last_font",
     "<H1>a<H6>b\r\nc",
     {"5,0:a [h40 w700]", "25,0:b [h20 w700]", "5,20:c"}},

    // Colours.
    {"text_colour_red", "<COLOR $0000FF>x", {"5,0:x [fg=0000ff]"}},
    {"text_colour_blue", "<COLOR $FF0000>x", {"5,0:x [fg=ff0000]"}},
    {"bytes_5_and_6_are_not_looked_at", "<COLOR=$0000FF>x", {"5,0:x [fg=0000ff]"}},
    {"lower_case_hex", "<color $00ff00>x", {"5,0:x [fg=00ff00]"}},
    {"text_colour_takes_six_digits", "<COLOR $12345678>x", {"5,0:x [fg=123456]"}},
    {"colour_without_digits_is_black", "<COLOR $0000FF><COLOR $>x", {"5,0:x"}},
    {"colour_without_kind_changes_nothing",
     "<COLOR $0000FF><COLOR>x",
     {"5,0:x [fg=0000ff]"}},
    {"background_hex", "<COLOR K $00FFFF>x", {"5,0:x [bg=00ffff]"}},
    {"background_decimal", "<COLOR K 255>x", {"5,0:x [bg=0000ff]"}},
    {"byte_8_is_not_looked_at", "<COLORxKX255>x", {"5,0:x [bg=0000ff]"}},
    {"background_without_value_is_black", "<COLOR K>x", {"5,0:x [bg=000000]"}},
    {"background_value_is_seven_bytes", "<COLOR K &H00FF00>x", {"5,0:x [bg=000ff0]"}},
    {"background_binary", "<COLOR K %101>x", {"5,0:x [bg=000005]"}},
    {"background_amp_x", "<COLOR K &X101>x", {"5,0:x [bg=000005]"}},
    {"background_octal", "<COLOR K &O777>x", {"5,0:x [bg=0001ff]"}},
    {"background_amp_q", "<COLOR K &Q17>x", {"5,0:x [bg=00000f]"}},
    {"background_amp_hex_fallback", "<COLOR K &FF>x", {"5,0:x [bg=0000ff]"}},
    {"background_exponent", "<COLOR K 1E3>x", {"5,0:x [bg=0003e8]"}},
    {"background_d_exponent", "<COLOR K 1D2>x", {"5,0:x [bg=000064]"}},
    {"background_real_truncated", "<COLOR K 2.9>x", {"5,0:x [bg=000002]"}},
    {"background_negative_passed_unchanged", "<COLOR K -1>x", {"5,0:x [bg=ffffffff]"}},
    {"background_negative_real", "<COLOR K -2.9>x", {"5,0:x [bg=fffffffe]"}},
    {"out_of_range_background_keeps_the_previous",
     "<COLOR K 255><COLOR K 1E10>x",
     {"5,0:x [bg=0000ff]"}},
    {"inverse_swaps_the_base_colours",
     "<COLOR K $0000FF><COLOR $00FF00><COLOR I>x",
     {"5,0:x [fg=ffffff bg=000000]"}},
    {"slash_color_restores_the_base", "<COLOR $0000FF><COLOR K 9></COLOR>x", {"5,0:x"}},
    {"slash_col_prefix", "<COLOR $0000FF></COL>x", {"5,0:x"}},
    {"cr_restores_the_colours", "<COLOR $0000FF>a\r\nb", {"5,0:a [fg=0000ff]", "5,16:b"}},

    // Faces.
    {"face_r", "<FONT R>x", {"5,0:x [Times New Roman]"}},
    {"face_s", "<FONT R><FONT S>x", {"5,0:x"}},
    {"face_t", "<font t>x", {"5,0:x [Courier New]"}},
    {"face_byte_5_is_not_looked_at", "<FONT=T>x", {"5,0:x [Courier New]"}},
    {"slash_font_restores_arial",
     "<FONT R>a</FONT>b<FONT T>c</FON>d",
     {"5,0:a [Times New Roman]", "13,0:b", "21,0:c [Courier New]", "29,0:d"}},
    {"cr_restores_arial", "<FONT R>a\r\nb", {"5,0:a [Times New Roman]", "5,16:b"}},

    // Rules: the pen is 2 wide in the window-text colour.
    {"rule_on_a_line_of_its_own",
     "<LINE>\r\nabc",
     {"line 5,16-390,16 w2 c000000", "5,32:abc"}},
    {"text_after_a_rule_moves_below_it",
     "<LINE>abc",
     {"line 5,16-390,16 w2 c000000", "5,32:abc"}},
    {"rule_in_the_middle_of_a_line",
     "ab<Line>cd\r\ne",
     {"5,0:ab", "line 5,16-390,16 w2 c000000", "5,32:cd", "5,48:e"}},
    {"rule_in_a_heading_line",
     "<H1>a<LINES>b",
     {"5,0:a [h40 w700]", "line 5,40-390,40 w2 c000000", "5,80:b [h40 w700]"}},
    {"unterminated_rule_at_the_end",
     "ab<LINE",
     {"5,0:ab", "line 5,16-390,16 w2 c000000"}},

    // Tag limits.
    {"tag_text_of_33_bytes_is_read_whole", "<" + x33 + ">ab", {"5,0:ab"}},
    {"tag_text_of_34_bytes_is_cut", "<" + x34 + ">ab", {"5,0:>ab"}},
    {"rule_with_33_byte_text",
     "<LINE" + std::string(29, 'x') + ">z",
     {"line 5,16-390,16 w2 c000000", "5,32:z"}},
    {"rule_with_34_byte_text",
     "<LINE" + std::string(30, 'x') + ">z",
     {"line 5,16-390,16 w2 c000000", "5,32:>z"}},
    {"unterminated_tag_swallows_34_bytes", "<" + x33 + "yabc", {"5,0:abc"}},
    {"unterminated_tag_swallows_the_rest", "a<bcd", {"5,0:a"}},
    {"less_than_as_last_byte", "ab<", {"5,0:ab"}},
    {"tag_across_a_line_end", "a<b\r\nc>d", {"5,0:a", "13,0:d"}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TagCase.
// Failures then show the case name instead of a dump of the struct.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

// Carries nothing but the parameter; the viewer is made inside renderLines.
class TagTest : public ::testing::TestWithParam<TagCase> {};

// Each case gets a viewer of its own, so colours, faces or headings left open by one document
// cannot reach the next.
TEST_P(TagTest, DrawsTheExpectedRuns) {
  EXPECT_EQ(renderLines(GetParam().document), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Markup, TagTest, ::testing::ValuesIn(TAG_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// The height falls by 4 per level, and the line end moves down by that same height: after H3 the
// "c" stands at y 32. It has no attributes, which shows that the CR also ended the heading.
TEST(Tags, HeadingLevelsSetHeightWeightAndLineAdvance) {
  struct Level {
    const char* tag;
    // Kept as text because it is pasted in twice, as the "h" attribute of the first line and as
    // the y of the second.
    const char* height;
  };
  const Level levels[] = {{"<H1>", "40"}, {"<H2>", "36"}, {"<H3>", "32"},
                          {"<H4>", "28"}, {"<H5>", "24"}, {"<H6>", "20"}};
  for (const Level& level : levels) {
    EXPECT_EQ(renderLines(std::string(level.tag) + "ab\r\nc"),
              (Lines{std::string("5,0:ab [h") + level.height + " w700]",
                     std::string("5,") + level.height + ":c"}))
        << level.tag;
  }
}

// The escape draws without a wrap test; right limit 20.
TEST(Tags, EscapeIsDrawnWithoutWrapTest) {
  // The first "<" spans 13 to 21 and so passes the limit of 20, and the second starts at 21, yet
  // both stay at y 0. Adding a wrap test to the escape would move them to the next line.
  EXPECT_EQ(renderLines("a<<><<>", {30, 100}), (Lines{"5,0:a", "13,0:<", "21,0:<"}));
}

// Rules and "/H" move down, and the stop test after them ends the page.
TEST(Tags, RuleAndSlashHEndThePageBelowTheBottom) {
  // The rule is drawn at 16 although the bottom is 10, since the stop test comes after the
  // drawing; "x" would be at 32 and is left out.
  EXPECT_EQ(renderLines("<LINE>x", {400, 10}), (Lines{"line 5,16-390,16 w2 c000000"}));
  // "/H" moves from 0 to 40, below the bottom of 30, so "b" is not drawn.
  EXPECT_EQ(renderLines("<H1>a</H>\r\nb", {400, 30}), (Lines{"5,0:a [h40 w700]"}));
}

}  // namespace
}  // namespace yox::test
