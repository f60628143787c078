// The page text as the hosts gather it from their paints, with a face whose
// every byte is 8 pixels wide and whose cell is 16 high: the lines and the
// room between runs, and the characters told.
#include "platform/page_text/page_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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

}  // namespace
}  // namespace platform
