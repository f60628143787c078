// Drawing: text output and measurement, lines, and the life of GDI objects.
#include <gmock/gmock.h>

#include <cstring>

#include "contract/platform_contract.h"
#include "platform/core.h"
#include "testing/platform_seams.h"

namespace platform::contract {
namespace {

using namespace win16;
using platform::testing::GdiKind;
using platform::testing::liveObjects;
using ::testing::IsEmpty;

// Drives text, line and object calls through a window's device context and compares return values
// with what the host recorded in rec(). The drawing tests share one pattern: select an object, set
// the current position, clear the record, draw, then check both the record and the new position.
// Texts and lines are matched to the window through core().hostWindowOf. Object lifetime is
// followed by counting live objects in the core and live fonts in the host. A font or pen has to
// be deselected before DeleteObject accepts it, which is why tests select a stock object first.
LOGFONT fontOf(INT height, const char* face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  // Copies at most LF_FACESIZE - 1 characters; the zero-initialised structure supplies the
  // terminator when a longer name is cut.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

TEST_P(PlatformContract, ExtTextOutDrawsAtTheRightPlaceAndAdvances) {
  struct Case {
    const char* name;
    UINT align;
    INT mode;
    LONG count;
  };
  const Case cases[] = {
      {"at the current position, opaque", TA_UPDATECP, OPAQUE, 3},
      {"at x, y, transparent", TA_NOUPDATECP, TRANSPARENT, 3},
      {"nothing to draw", TA_UPDATECP, OPAQUE, 0},
  };
  const HWND w = makeWindow();
  const HDC dc = GetDC(w);
  const LOGFONT lf = fontOf(20, "Arial");
  const HFONT font = CreateFontIndirect(&lf);
  SelectObject(dc, font);
  SetTextColor(dc, RGB(200, 0, 0));
  SetBkColor(dc, RGB(0, 0, 90));
  SIZE size{};
  // Measured with the same font and the same three characters that are drawn below, so size.cx is
  // also the distance the current position has to advance.
  ASSERT_TRUE(GetTextExtentPoint(dc, "abc", 3, &size));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTextAlign(dc, c.align);
    SetBkMode(dc, c.mode);
    // Resets the position for each case, because a TA_UPDATECP draw moves it. The values 11, 13
    // differ from the 40, 50 passed to ExtTextOut, so the recorded origin shows which pair was
    // used.
    MoveTo(dc, 11, 13);
    rec().texts.clear();
    EXPECT_TRUE(ExtTextOut(dc, 40, 50, 0, nullptr, "abc", c.count, nullptr));
    const bool updates = c.align == TA_UPDATECP;
    // A count of zero still succeeds, but the host gets no text and the position stays at 11, 13.
    if (c.count == 0) {
      EXPECT_THAT(rec().texts, IsEmpty());
      EXPECT_EQ(GetCurrentPosition(dc), MAKELONG(11, 13));
      continue;
    }
    ASSERT_EQ(rec().texts.size(), 1u);
    const TextRecord& t = rec().texts[0];
    EXPECT_EQ(t.window, core().hostWindowOf(w));
    EXPECT_EQ(t.x, updates ? 11 : 40);
    EXPECT_EQ(t.y, updates ? 13 : 50);
    EXPECT_EQ(t.bytes, "abc");
    EXPECT_EQ(t.extent.width, size.cx);
    EXPECT_EQ(t.extent.height, size.cy);
    EXPECT_EQ(t.textColor, RGB(200, 0, 0));
    EXPECT_EQ(t.backColor, RGB(0, 0, 90));
    EXPECT_EQ(t.mode,
              c.mode == OPAQUE ? BackgroundMode::Opaque : BackgroundMode::Transparent);
    // With TA_UPDATECP the position moves right by the text width, so a 30 pixel wide "abc" would
    // end at x 41; otherwise x stays 11. The y value is 13 either way, since text advances only
    // horizontally.
    const INT expectedX = static_cast<INT>(updates ? 11 + size.cx : 11);
    EXPECT_EQ(GetCurrentPosition(dc), MAKELONG(static_cast<WORD>(expectedX), 13));
  }
  // The font is still selected here, and deleting a selected object is refused, so the system font
  // takes its place first.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST_P(PlatformContract, TextExtentComesFromTheHostsMeasure) {
  const HWND w = makeWindow();
  const HDC dc = GetDC(w);
  const LOGFONT lf = fontOf(16, "Courier New");
  const HFONT font = CreateFontIndirect(&lf);
  SelectObject(dc, font);
  // 40000 bytes is more than a signed 16-bit count can hold, and the run is wider than 65535
  // pixels, so both the length and the result exercise the 32-bit path.
  const std::string longRun(40000, 'W');
  for (const std::string& text : {std::string("Hello"), std::string(" "), longRun}) {
    SIZE size{};
    ASSERT_TRUE(
        GetTextExtentPoint(dc, text.data(), static_cast<LONG>(text.size()), &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    // The packed form keeps just the low 16 bits of each dimension. If a W were 10 pixels wide,
    // the long run would measure 400000 in size.cx but 6784 in the low word, hence the casts in
    // the comparison.
    const DWORD packed = GetTextExtent(dc, text.data(), static_cast<LONG>(text.size()));
    EXPECT_EQ(LOWORD(packed), static_cast<WORD>(size.cx));
    EXPECT_EQ(HIWORD(packed), static_cast<WORD>(size.cy));
  }
  SIZE one{}, many{};
  GetTextExtentPoint(dc, "W", 1, &one);
  GetTextExtentPoint(dc, longRun.data(), static_cast<LONG>(longRun.size()), &many);
  EXPECT_GT(many.cx, 0xFFFF) << "a long run is measured whole, in 32 bits";
  EXPECT_EQ(many.cy, one.cy) << "the height is the font's, whatever the bytes";
}

TEST_P(PlatformContract, LineToDrawsWithTheSelectedPen) {
  struct Case {
    const char* name;
    HPEN pen;
    std::int16_t width;  // 0: nothing drawn
    COLORREF color;
  };
  const HPEN thick = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
  const Case cases[] = {
      {"made pen", thick, 3, RGB(1, 2, 3)},
      {"white pen", GetStockObject(WHITE_PEN), 1, RGB(255, 255, 255)},
      {"black pen", GetStockObject(BLACK_PEN), 1, RGB(0, 0, 0)},
      {"null pen", GetStockObject(NULL_PEN), 0, 0},
  };
  const HWND w = makeWindow();
  const HDC dc = GetDC(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectObject(dc, c.pen);
    EXPECT_EQ(MoveTo(dc, 5, 6), GetCurrentPosition(dc));
    rec().lines.clear();
    EXPECT_TRUE(LineTo(dc, 50, 7));
    // The current position moves to the end point with every pen in the table, including the null
    // pen that draws nothing.
    EXPECT_EQ(GetCurrentPosition(dc), MAKELONG(50, 7));
    if (c.width == 0) {
      EXPECT_THAT(rec().lines, IsEmpty());
      continue;
    }
    ASSERT_EQ(rec().lines.size(), 1u);
    const LineDraw& line = rec().lines[0].second;
    EXPECT_EQ(rec().lines[0].first, core().hostWindowOf(w));
    EXPECT_EQ(line.x1, 5);
    EXPECT_EQ(line.y1, 6);
    EXPECT_EQ(line.x2, 50);
    EXPECT_EQ(line.y2, 7);
    EXPECT_EQ(line.width, c.width);
    EXPECT_EQ(line.color, c.color);
  }
  // The 50, 7 was left by the loop's last LineTo, made with the null pen.
  EXPECT_EQ(MoveTo(dc, 1, 2), MAKELONG(50, 7)) << "MoveTo returns the previous position";
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(thick);
}

TEST_P(PlatformContract, ObjectsLiveUntilDeletedAndNeverWhileSelected) {
  const HWND w = makeWindow();
  const HDC dc = GetDC(w);
  // Counts are compared with these starting values rather than with zero, so objects that already
  // exist do not disturb the test.
  const int fontsBefore = liveObjects(GdiKind::Font);
  const int pensBefore = liveObjects(GdiKind::Pen);
  const int hostFontsBefore = rec().liveFonts;
  const LOGFONT lf = fontOf(16, "Arial");
  const HFONT a = CreateFontIndirect(&lf);
  const HFONT b = CreateFontIndirect(&lf);
  const HPEN pen = CreatePen(PS_SOLID, 2, 0);
  EXPECT_NE(a, b) << "every call makes a new object";
  EXPECT_EQ(liveObjects(GdiKind::Font), fontsBefore + 2);
  EXPECT_EQ(liveObjects(GdiKind::Pen), pensBefore + 1);
  // Each logical font has a host font of its own, even when two are created from the same LOGFONT;
  // the count has to fall back once both are deleted.
  EXPECT_EQ(rec().liveFonts, hostFontsBefore + 2);

  const HFONT system = GetStockObject(SYSTEM_FONT);
  // SelectObject returns the object it replaces, and a new device context starts with the system
  // font.
  EXPECT_EQ(SelectObject(dc, a), system);
  SelectObject(dc, pen);
  // A refused deletion must leave the object intact: a is handed back by the later SelectObject
  // and only then deleted successfully.
  EXPECT_FALSE(DeleteObject(a)) << "still selected";
  EXPECT_FALSE(DeleteObject(pen)) << "still selected";
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b)) << "already gone";
  EXPECT_EQ(SelectObject(dc, system), a);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(liveObjects(GdiKind::Font), fontsBefore);
  EXPECT_EQ(liveObjects(GdiKind::Pen), pensBefore);
  EXPECT_EQ(rec().liveFonts, hostFontsBefore);

  for (const INT stock : {WHITE_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, SYSTEM_FONT}) {
    // Deleting a stock object reports success but has no effect, so callers may treat stock and
    // created objects alike.
    EXPECT_TRUE(DeleteObject(GetStockObject(stock))) << stock;
  }
  // The black pen was selected just before the loop, so getting it back here shows that the
  // deletion did not remove it from the device context either.
  EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN))
      << "a deleted stock object is still there";
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint(dc, "x", 1, &size)) << "so is the system font";
}

// A window class may name its background as a system colour index plus one in place of a brush
// handle. Real handles therefore have to stay above that small range, or a brush could be mistaken
// for a colour.
TEST_P(PlatformContract, ObjectHandlesNeverLookLikeSystemColours) {
  std::vector<HGDIOBJ> handles;
  for (const INT stock :
       {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
        WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT}) {
    handles.push_back(GetStockObject(stock));
  }
  const LOGFONT lf = fontOf(12, "Arial");
  // Creates 80 objects without deleting any, more than the 32 values from 0 to 31, so handles
  // numbered upwards from a low value would be caught.
  for (int i = 0; i < 40; ++i) {
    handles.push_back(CreateFontIndirect(&lf));
    handles.push_back(CreatePen(PS_SOLID, 1, 0));
  }
  for (const HGDIOBJ h : handles) {
    EXPECT_GT(h.value, 31) << h.value;
  }
}

TEST_P(PlatformContract, ColourSettersReturnThePreviousColour) {
  const HWND w = makeWindow();
  const HDC dc = GetDC(w);
  // The first call of each pair checks the default of a new device context: black text, white
  // background, opaque mode. The second shows that the first value was really stored.
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(dc, RGB(7, 8, 9)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 0)), RGB(7, 8, 9));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
}

// Every host answers with plain COLORREF values (no palette or system-colour
// flags in the high byte), and text in the window-text colour stands out
// from the window colour that pages are erased with.
TEST_P(PlatformContract, SystemColoursArePlainAndTextStandsOut) {
  for (const INT index : {COLOR_WINDOW, COLOR_WINDOWTEXT, INT{0}, INT{15}}) {
    EXPECT_EQ(GetSysColor(index) & 0xFF000000u, 0u) << index;
  }
  // Only inequality is required, not fixed values, so a host may report its own colours.
  EXPECT_NE(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
}

}  // namespace
}  // namespace platform::contract
