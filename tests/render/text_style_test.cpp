// The style records: their start-up values byte for byte, the face copy
// rule, the reset, and the logical font that reaches the font maker.
#include "render/text_style.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "render/render_state.h"
#include "render_harness.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "support/runtime_error.h"
#include "testing/platform_seams.h"
#include "testing/program_seams.h"

namespace yox::test {

using namespace win16;
namespace {

// Copies the raw record, so that bytes behind a name's NUL take part in comparisons as well. The
// 154 bytes end with the two four-byte colours at offset 146.
std::array<std::uint8_t, 154> bytesOf(const TextStyle& style) {
  std::array<std::uint8_t, 154> bytes;
  std::memcpy(bytes.data(), &style, bytes.size());
  return bytes;
}

// The numbers are 16-bit fields, low byte first: 16 at offset 0 is the height, and 0x90, 0x01 at
// offset 8 is the weight, 0x0190 = 400. The face name starts at offset 18. Since expected begins
// as zeros, the bytes between the end of the name and the colours are checked to be zero too.
TEST(TextStyle, StartUpValuesByteForByte) {
  Viewer viewer;  // start-up ran initStyles
  std::array<std::uint8_t, 154> expected{};
  const std::uint8_t numbers[18] = {16,   0, 0, 0, 0, 0, 0, 0, 0x90,
                                    0x01, 0, 0, 0, 0, 2, 1, 2, 34};
  std::memcpy(expected.data(), numbers, sizeof numbers);
  std::memcpy(expected.data() + 18, "Arial", 5);
  // textColor: the window-text colour, black; backColor: the window colour,
  // white.
  const std::uint8_t colors[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
  std::memcpy(expected.data() + 146, colors, sizeof colors);

  EXPECT_EQ(bytesOf(baseStyle), expected);
  // Start-up fills baseStyle alone; currentStyle is still blank until a reset copies the base into
  // it.
  EXPECT_EQ(bytesOf(currentStyle), (std::array<std::uint8_t, 154>{}));
  // The OR is zero only when all four edges are zero.
  EXPECT_EQ(pageRect.left | pageRect.top | pageRect.right | pageRect.bottom, 0);
}

// The name is written with one NUL behind it and the rest of the field is
// left alone.
TEST(TextStyle, FaceCopyAndRestore) {
  Viewer viewer;
  // Needed because currentStyle is all zeros after start-up.
  resetStyle();
  currentStyle.lfHeight = 40;
  currentStyle.lfWeight = 700;
  currentStyle.lfItalic = 1;
  setStyleFace(FACE_TIMES, PITCH_TIMES);
  // The name has 15 bytes and the written NUL makes 16, so the terminator is compared as well.
  EXPECT_EQ(std::memcmp(currentStyle.lfFaceName, "Times New Roman\0", 16), 0);
  EXPECT_EQ(currentStyle.lfPitchAndFamily, 18);

  restoreStyleFace();
  // "Arial" and its NUL cover the six bytes of "Times ", and "New Roman" stays behind them. Code
  // that reads the field must therefore stop at the first NUL.
  EXPECT_EQ(std::memcmp(currentStyle.lfFaceName, "Arial\0New Roman\0", 16), 0);
  EXPECT_EQ(currentStyle.lfPitchAndFamily, 34);
  // Restoring the face touches the name and the pitch only; a heading's height and the bold and
  // italic settings survive it.
  EXPECT_EQ(currentStyle.lfHeight, 40);
  EXPECT_EQ(currentStyle.lfWeight, 700);
  EXPECT_EQ(currentStyle.lfItalic, 1);

  setStyleFace(FACE_COURIER, PITCH_COURIER);
  currentStyle.lfStrikeOut = 1;
  // Unlike the face copy, the reset replaces the whole record, including the leftover bytes behind
  // the name, so the byte-for-byte comparison holds.
  resetStyle();
  EXPECT_EQ(bytesOf(currentStyle), bytesOf(baseStyle));
}

// A host that hands everything to the headless host and keeps each logical
// font it is asked to realise.
class FontRecordingHost final : public platform::Host {
 public:
  // The viewer takes ownership of the host, so the fonts are kept in a vector that belongs to the
  // test and must outlive the host.
  explicit FontRecordingHost(std::vector<LOGFONT>& fonts) : fonts_(fonts) {}

  // Recorded before forwarding, so the vector holds the requests in the order they were made.
  platform::HostFont createFont(const LOGFONT& lf) override {
    fonts_.push_back(lf);
    return inner_.createFont(lf);
  }
  // Font handles come from the inner host and must go back to it, as in the calls below.
  void deleteFont(platform::HostFont font) override { inner_.deleteFont(font); }
  platform::TextExtent measureText(platform::HostFont font,
                                   std::span<const std::uint8_t> bytes) override {
    return inner_.measureText(font, bytes);
  }
  void drawText(platform::HostWindow w, const platform::TextDraw& t) override {
    inner_.drawText(w, t);
  }
  void drawLine(platform::HostWindow w, const platform::LineDraw& l) override {
    inner_.drawLine(w, l);
  }
  void fillRect(platform::HostWindow w, const RECT& r, COLORREF c) override {
    inner_.fillRect(w, r, c);
  }
  void present(platform::HostWindow w, const RECT& r) override { inner_.present(w, r); }
  platform::ClientSize screenSize() override { return inner_.screenSize(); }
  platform::HostWindow createWindow(const platform::WindowSpec& s) override {
    return inner_.createWindow(s);
  }
  void destroyWindow(platform::HostWindow w) override { inner_.destroyWindow(w); }
  void setTitle(platform::HostWindow w, const std::string& t) override {
    inner_.setTitle(w, t);
  }
  void setMenu(platform::HostWindow w, const platform::MenuData& m) override {
    inner_.setMenu(w, m);
  }
  void setScrollBar(platform::HostWindow w, const platform::ScrollBarState& s) override {
    inner_.setScrollBar(w, s);
  }
  platform::ClientSize clientSize(platform::HostWindow w) override {
    return inner_.clientSize(w);
  }
  COLORREF sysColor(int index) override { return inner_.sysColor(index); }
  void waitForInput() override { inner_.waitForInput(); }
  std::optional<std::string> chooseFile(const platform::FileChooserRequest& r) override {
    return inner_.chooseFile(r);
  }
  void messageBox(platform::HostWindow o, const std::string& t, const std::string& c,
                  std::uint16_t s) override {
    inner_.messageBox(o, t, c, s);
  }
  [[noreturn]] void exitProcess(int status) override { inner_.exitProcess(status); }

 private:
  std::vector<LOGFONT>& fonts_;
  platform::headless::HeadlessHost inner_;
};

// Builds the expected font from the fields that tags can change; the precision and quality values
// are those of the base style. The 50 bytes are 18 of numbers and 32 of face name.
std::array<std::uint8_t, 50> fontBytes(INT height, INT weight, BYTE italic,
                                       std::string_view face, BYTE pitchAndFamily) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfOutPrecision = 2;
  lf.lfClipPrecision = 1;
  lf.lfQuality = 2;
  lf.lfPitchAndFamily = pitchAndFamily;
  // Copies by the length of the view, so a face such as "Courier New\0man" brings its embedded NUL
  // and the bytes behind it.
  std::memcpy(lf.lfFaceName, face.data(), face.size());
  std::array<std::uint8_t, 50> bytes;
  std::memcpy(bytes.data(), &lf, bytes.size());
  return bytes;
}

// Every selection makes a new font: one for the page, one per tag that
// changes the font, one per line end. The face field keeps the bytes behind
// a shorter name's NUL, and the font maker sees them too.
TEST(TextStyle, FontsReachTheFontMakerFieldForField) {
  using namespace std::string_view_literals;
  // Declared before the viewer so that it is destroyed after it; the host inside the viewer refers
  // to it.
  std::vector<LOGFONT> fonts;
  Viewer viewer(std::make_unique<FontRecordingHost>(fonts));
  viewer.load("<FONT R>a<B>b<FONT T><I>c</FONT>\r\n<H3>d");
  // Drops whatever was requested during start-up and load, leaving only the fonts of the paint.
  fonts.clear();
  viewer.paint();

  // In order: the page, FONT R, B, FONT T, I, /FONT, the line end and H3. "Courier New" and its
  // NUL cover 12 of the 15 bytes of "Times New Roman" and leave "man"; "Arial" and its NUL then
  // cover 6 and leave "r New\0man". The line end resets the whole style, so the last two entries
  // have a clean field.
  const std::array<std::uint8_t, 50> expected[] = {
      fontBytes(16, 400, 0, "Arial"sv, 34),
      fontBytes(16, 400, 0, "Times New Roman"sv, 18),
      fontBytes(16, 700, 0, "Times New Roman"sv, 18),
      fontBytes(16, 700, 0, "Courier New\0man"sv, 49),
      fontBytes(16, 700, 1, "Courier New\0man"sv, 49),
      fontBytes(16, 700, 1, "Arial\0r New\0man"sv, 34),
      fontBytes(16, 400, 0, "Arial"sv, 34),
      fontBytes(32, 700, 0, "Arial"sv, 34),
  };
  // Must stop the test on a mismatch, because the loop runs to fonts.size() and would read past
  // expected if there were more fonts.
  ASSERT_EQ(fonts.size(), std::size(expected));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    std::array<std::uint8_t, 50> made;
    std::memcpy(made.data(), &fonts[i], made.size());
    EXPECT_EQ(made, expected[i]) << "font " << i;
  }
}

}  // namespace
}  // namespace yox::test
