// The surface: what the window's device context draws lands in the backing
// image of the client area, which the widget copies to the screen and which
// can be written to a file.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core.h"
#include "platform/gdi.h"
#include "qt_fixture.h"

namespace platform::qt::test {
namespace {

using namespace win16;

constexpr COLORREF TEST_RED = RGB(255, 0, 0);
constexpr COLORREF TEST_BLUE = RGB(0, 0, 255);
constexpr COLORREF TEST_WHITE = RGB(255, 255, 255);

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

class Surface : public QtHostTest {
 protected:
  HWND ready() {
    const HWND hwnd = makeWindow();
    drain();  // the first paint erases the whole client area
    return hwnd;
  }
  HFONT arial(BYTE underline = 0, BYTE strikeOut = 0) {
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::memcpy(lf.lfFaceName, "Arial", 6);
    return CreateFontIndirect(&lf);
  }
  // Draws the text at (x, y) in red on blue; the cell it covers.
  QRect drawText(HWND hwnd, HFONT font, const char* text, INT x, INT y) {
    const HDC hdc = GetDC(hwnd);
    DeleteObject(SelectObject(hdc, font));
    SetBkMode(hdc, OPAQUE);
    SetTextAlign(hdc, TA_UPDATECP);
    SetTextColor(hdc, TEST_RED);
    SetBkColor(hdc, TEST_BLUE);
    MoveTo(hdc, x, y);
    const auto count = static_cast<LONG>(std::strlen(text));
    const DWORD extent = GetTextExtent(hdc, text, count);
    ExtTextOut(hdc, 0, 0, 0, nullptr, text, count, nullptr);
    ReleaseDC(hwnd, hdc);
    return QRect(x, y, LOWORD(extent), HIWORD(extent));
  }
  QImage image(HWND hwnd) {
    return widgetOf(hwnd).surface().image().convertToFormat(QImage::Format_RGB32);
  }
  static bool rowIs(const QImage& img, int y, int x0, int x1, QRgb color) {
    for (int x = x0; x < x1; ++x) {
      if (img.pixel(x, y) != color) return false;
    }
    return true;
  }
};

TEST_F(Surface, TextFillsExactlyItsCellAndDrawsItsGlyphs) {
  const HWND hwnd = ready();
  const QRect cell = drawText(hwnd, arial(), "Hello", 10, 20);
  EXPECT_EQ(cell.height(), 16);
  const QImage img = image(hwnd);
  int red = 0, blue = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (!cell.contains(x, y)) {
        ASSERT_EQ(p, rgbOf(TEST_WHITE)) << "outside the cell at " << x << "," << y;
      } else if (p == rgbOf(TEST_RED)) {
        ++red;
      } else if (p == rgbOf(TEST_BLUE)) {
        ++blue;
      }
    }
  }
  EXPECT_GT(red, 10) << "the glyphs in the text colour";
  EXPECT_GT(blue, cell.width() * cell.height() / 2)
      << "the cells in the background colour";
  // The cell's corners are background: glyphs stand on the baseline.
  EXPECT_EQ(img.pixel(cell.left(), cell.top()), rgbOf(TEST_BLUE));
  EXPECT_EQ(img.pixel(cell.right(), cell.bottom()), rgbOf(TEST_BLUE));
}

TEST_F(Surface, UnderlineAndStrikeOutAreLinesAcrossTheCell) {
  const HWND hwnd = ready();
  const QRect plain = drawText(hwnd, arial(), "xx xx", 10, 10);
  const QRect underlined = drawText(hwnd, arial(1, 0), "xx xx", 10, 40);
  const QRect struck = drawText(hwnd, arial(0, 1), "xx xx", 10, 70);
  const QImage img = image(hwnd);
  auto fullRows = [&](const QRect& cell, int from, int to) {
    int rows = 0;
    for (int y = cell.top() + from; y <= cell.top() + to; ++y) {
      if (rowIs(img, y, cell.left(), cell.left() + cell.width(), rgbOf(TEST_RED))) ++rows;
    }
    return rows;
  };
  const int ascent = 13;  // of Arial at a cell of 16
  EXPECT_EQ(fullRows(plain, 0, 15), 0);
  // Below the baseline for the underline, through the lower-case letters for
  // the strike-out.
  EXPECT_GE(fullRows(underlined, ascent, 15), 1);
  EXPECT_EQ(fullRows(underlined, 0, ascent - 1), 0);
  EXPECT_GE(fullRows(struck, ascent - 7, ascent - 2), 1);
  EXPECT_EQ(fullRows(struck, ascent, 15), 0);
}

TEST_F(Surface, LinesHaveThePensWidthAndColour) {
  const HWND hwnd = ready();
  const HDC hdc = GetDC(hwnd);
  DeleteObject(SelectObject(hdc, CreatePen(PS_SOLID, 2, TEST_RED)));
  MoveTo(hdc, 5, 50);
  LineTo(hdc, 105, 50);
  ReleaseDC(hwnd, hdc);
  const QImage img = image(hwnd);
  int rows = 0;
  for (int y = 45; y <= 55; ++y) {
    if (rowIs(img, y, 10, 100, rgbOf(TEST_RED))) ++rows;
  }
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(img.pixel(60, 46), rgbOf(TEST_WHITE));
  EXPECT_EQ(img.pixel(60, 53), rgbOf(TEST_WHITE));
}

TEST_F(Surface, ExposeCopiesTheImageWithoutAskingForAPaint) {
  const HWND hwnd = ready();
  drawText(hwnd, arial(), "Kept", 10, 10);
  HostWindowWidget& widget = widgetOf(hwnd);
  seen.clear();
  widget.clientArea().repaint();
  const QImage shown =
      widget.clientArea().grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_FALSE(core().hasPendingWork());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(shown, image(hwnd));
}

class FixedClientSurface : public Surface {
 protected:
  QtHostOptions options() const override {
    QtHostOptions o = Surface::options();
    o.clientSize = ClientSize{200, 120};
    return o;
  }
};

TEST_F(FixedClientSurface, EveryWindowHasTheFixedClientAreaAndIsNotShown) {
  const HWND hwnd = makeWindow();
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 120);
  EXPECT_FALSE(widgetOf(hwnd).isVisible());
  EXPECT_EQ(widgetOf(hwnd).surface().logicalSize(), QSize(200, 120));
  EXPECT_EQ(widgetOf(hwnd).surface().devicePixelRatio(), 1.0);
}

}  // namespace
}  // namespace platform::qt::test
