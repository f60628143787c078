// The drawing trace, line for line.
#include <gmock/gmock.h>

#include <cstring>
#include <sstream>

#include "flush_counter.h"
#include "headless_fixture.h"
#include "platform/gdi.h"

namespace platform::headless {
namespace {

using namespace win16;

// Draws through the device context of a 400 by 300 window and collects the trace in memory. The
// trace is switched on last, so making the window leaves nothing in it. The members are public
// because the set-up lambdas of TextLines work on the fixture from outside.
class DrawingTrace : public HeadlessFixture {
 public:
  void SetUp() override {
    HeadlessFixture::SetUp();
    window_ = makeWindow(400, 300);
    dc_ = GetDC(window_);
    setTrace(&trace_.out);
  }
  std::string lines() { return trace_.buffer.str(); }
  void selectFont(INT height, const char* face, INT weight = FW_NORMAL, BYTE italic = 0,
                  BYTE underline = 0, BYTE strike = 0) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strike;
    // A name of LF_FACESIZE bytes fills the field and leaves no NUL; a shorter one is ended by the
    // zeroes that lf started with.
    std::memcpy(lf.lfFaceName, face,
                std::min<std::size_t>(std::strlen(face), LF_FACESIZE));
    // SelectObject hands back the font it displaces, so that one is deleted only after the new
    // font has taken its place.
    DeleteObject(SelectObject(dc_, CreateFontIndirect(&lf)));
  }

  CountingStream trace_;
  HWND window_;
  HDC dc_;
};

TEST_F(DrawingTrace, TextLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void(DrawingTrace&)> setup;
    std::string line;
  };
  const std::string face32(32, 'F');
  // The widths come to half the height for each byte: 5 at height 16 give 40, 7 at height 20 give
  // 70. The cases share one device context, so colours set by one stay for the next; that is why
  // the later cases set black on white again.
  const Case cases[] = {
      {"plain, at the current position", "Hello",
       [](DrawingTrace& t) {
         t.selectFont(16, "Arial");
         SetTextAlign(t.dc_, TA_UPDATECP);
         MoveTo(t.dc_, 5, 0);
       },
       R"({"op":"text","x":5,"y":0,"w":40,"h":16,"text":"Hello","face":"Arial","height":16,)"
       R"("weight":400,"italic":0,"underline":0,"strike":0,"fg":0,"bg":16777215})"},
      {"escapes and Latin-1", std::string("\"\\\x01\x1f\x7f\xe9\xff", 7),
       [](DrawingTrace& t) {
         t.selectFont(-20, "Times New Roman", FW_BOLD, 1, 1, 1);
         SetTextColor(t.dc_, RGB(255, 0, 0));
         // The high byte is set on purpose and must reach the trace unmasked: 0xFFFF0000 is
         // 4294901760.
         SetBkColor(t.dc_, 0xFF000000u | RGB(0, 0, 255));
         SetTextAlign(t.dc_, TA_UPDATECP);
         MoveTo(t.dc_, -3, 700);
       },
       "{\"op\":\"text\",\"x\":-3,\"y\":700,\"w\":70,\"h\":20,\"text\":\"\\\"\\\\\\u0001"
       "\\u001f\x7f\xc3\xa9\xc3\xbf\",\"face\":\"Times New Roman\",\"height\":-20,"
       "\"weight\":700,\"italic\":1,\"underline\":1,\"strike\":1,\"fg\":255,"
       "\"bg\":4294901760}"},
      {"the system font", "ab",
       [](DrawingTrace& t) {
         SelectObject(t.dc_, GetStockObject(SYSTEM_FONT));
         SetTextColor(t.dc_, 0);
         SetBkColor(t.dc_, RGB(255, 255, 255));
         SetTextAlign(t.dc_, TA_UPDATECP);
         MoveTo(t.dc_, 0, 0);
       },
       R"({"op":"text","x":0,"y":0,"w":16,"h":16,"text":"ab","face":"System","height":16,)"
       R"("weight":700,"italic":0,"underline":0,"strike":0,"fg":0,"bg":16777215})"},
      {"a face that fills its field", "x",
       [face32](DrawingTrace& t) {
         t.selectFont(40, face32.c_str());
         SetTextColor(t.dc_, 0);
         SetBkColor(t.dc_, RGB(255, 255, 255));
         // Here the text goes to the 12, 34 passed to ExtTextOut and the position 1, 1 is ignored.
         // Under TA_UPDATECP, as in the other cases, it is the other way round.
         SetTextAlign(t.dc_, TA_NOUPDATECP);
         MoveTo(t.dc_, 1, 1);
       },
       R"({"op":"text","x":12,"y":34,"w":20,"h":40,"text":"x","face":")" + face32 +
           R"(","height":40,"weight":400,"italic":0,"underline":0,"strike":0,"fg":0,)"
           R"("bg":16777215})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup(*this);
    // Drops whatever the set-up may have traced, so that the text line stands alone.
    trace_.buffer.str("");
    ExtTextOut(dc_, 12, 34, 0, nullptr, c.bytes.data(), static_cast<LONG>(c.bytes.size()),
               nullptr);
    EXPECT_EQ(lines(), c.line + "\n");
  }
}

TEST_F(DrawingTrace, EmptyOutputLeavesNoLine) {
  SetTextAlign(dc_, TA_UPDATECP);
  ExtTextOut(dc_, 0, 0, 0, nullptr, "abc", 0, nullptr);
  EXPECT_EQ(lines(), "");
}

TEST_F(DrawingTrace, PaintAndLineLines) {
  SetScrollRange(window_, SB_VERT, 0, 50, FALSE);
  SetScrollPos(window_, SB_VERT, 7, TRUE);
  PAINTSTRUCT ps{};
  BeginPaint(window_, &ps);
  // RGB keeps green in the second byte, so 128 becomes 128 * 256 = 32768 in the expected line.
  DeleteObject(SelectObject(ps.hdc, CreatePen(PS_SOLID, 2, RGB(0, 128, 0))));
  MoveTo(ps.hdc, 5, 20);
  LineTo(ps.hdc, 390, 20);
  // A line drawn with the null pen marks nothing, so the second LineTo must add no line to the
  // trace.
  SelectObject(ps.hdc, GetStockObject(NULL_PEN));
  LineTo(ps.hdc, 0, 0);
  EndPaint(window_, &ps);
  EXPECT_EQ(lines(),
            "{\"op\":\"paint\",\"width\":400,\"height\":300,\"scroll\":7}\n"
            "{\"op\":\"line\",\"x1\":5,\"y1\":20,\"x2\":390,\"y2\":20,\"width\":2,"
            "\"color\":32768}\n");
}

TEST_F(DrawingTrace, TurningItOffFlushesAndStops) {
  SetTextAlign(dc_, TA_UPDATECP);
  ExtTextOut(dc_, 0, 0, 0, nullptr, "a", 1, nullptr);
  const int flushesBefore = trace_.buffer.flushes;
  setTrace(nullptr);
  // Switching off has to flush the stream, since the platform writes nothing more to it
  // afterwards.
  EXPECT_GT(trace_.buffer.flushes, flushesBefore);
  const std::string before = lines();
  ExtTextOut(dc_, 0, 0, 0, nullptr, "b", 1, nullptr);
  EXPECT_EQ(lines(), before);
  // Shows that the first text really was traced; two empty strings would have passed the
  // comparison above.
  EXPECT_THAT(before, ::testing::HasSubstr("\"text\":\"a\""));
}

}  // namespace
}  // namespace platform::headless
