// The surface: what the window's device context draws lands in the backing
// image of the client area, which the widget copies to the screen and which
// can be written to a file.
#include "platform/qt/surface.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/gdi.h"
#include "platform/qt/font_table.h"
#include "platform/qt/metric_fonts.h"
#include "qt_fixture.h"
#include "testing/page_trace.h"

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

// Drawing whole pages: the surface leaves out fills that cannot change a
// pixel and draws the glyphs of neighbouring runs together; the pixels must
// be exactly those of drawing every output at once, in order, with
// QPainter alone.
class PageDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureMetricFonts(); }
  void TearDown() override { fonts_.clear(); }

  static QRgb pixel(std::uint32_t color) { return rgbOf(color) | 0xFF000000u; }

  // The page as the surface draws it, painted `paints` times over.
  QImage surfacePage(const std::vector<yox::testing::TraceRecord>& records, QSize size,
                     int paints) {
    platform::qt::Surface surface;
    EXPECT_TRUE(surface.reset(size, 1.0, Qt::white));
    for (int paint = 0; paint < paints; ++paint) {
      surface.fillRect(
          RECT{0, 0, static_cast<INT>(size.width()), static_cast<INT>(size.height())},
          TEST_WHITE);
      for (const auto& record : records) {
        if (const auto* text = std::get_if<yox::testing::TracedText>(&record)) {
          const HostFont font = fonts_.create(yox::testing::logFontOf(*text));
          TextDraw draw;
          draw.font = font;
          draw.x = static_cast<std::int16_t>(text->x);
          draw.y = static_cast<std::int16_t>(text->y);
          draw.bytes =
              std::span(reinterpret_cast<const std::uint8_t*>(text->bytes.data()),
                        text->bytes.size());
          draw.extent = TextExtent{text->width, text->height};
          draw.textColor = text->textColor;
          draw.backColor = text->backColor;
          draw.mode = BackgroundMode::Opaque;
          surface.drawText(*fonts_.find(font), draw);
          fonts_.remove(font);
        } else if (const auto* line = std::get_if<yox::testing::TracedLine>(&record)) {
          surface.drawLine(LineDraw{
              static_cast<std::int16_t>(line->x1), static_cast<std::int16_t>(line->y1),
              static_cast<std::int16_t>(line->x2), static_cast<std::int16_t>(line->y2),
              static_cast<std::int16_t>(line->width), line->color});
        }
      }
      surface.finish();
    }
    return surface.image();
  }

  // Every output drawn at once, in order.
  QImage plainPage(const std::vector<yox::testing::TraceRecord>& records, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const auto& record : records) {
      if (const auto* text = std::get_if<yox::testing::TracedText>(&record)) {
        const HostFont font = fonts_.create(yox::testing::logFontOf(*text));
        const RealisedFace& face = *fonts_.find(font)->face;
        fonts_.remove(font);
        const QColor foreground(pixel(text->textColor));
        p.fillRect(QRect(text->x, text->y, text->width, text->height),
                   QColor(pixel(text->backColor)));
        QList<quint32> glyphs;
        QList<QPointF> positions;
        int x = 0;
        for (const char c : text->bytes) {
          glyphs.push_back(face.glyph(static_cast<std::uint8_t>(c)));
          positions.push_back(QPointF(x, 0));
          x += face.advance(static_cast<std::uint8_t>(c));
        }
        QGlyphRun run;
        run.setRawFont(face.rawFont());
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        p.setPen(foreground);
        const int baseline = text->y + face.ascent();
        p.drawGlyphRun(QPointF(text->x, baseline), run);
        if (text->underline) {
          p.fillRect(QRect(text->x, baseline + face.underlineOffset(), text->width,
                           face.underlineThickness()),
                     foreground);
        }
        if (text->strikeOut) {
          p.fillRect(QRect(text->x, baseline - face.strikeOutOffset(), text->width,
                           face.strikeOutThickness()),
                     foreground);
        }
      } else if (const auto* line = std::get_if<yox::testing::TracedLine>(&record)) {
        p.setPen(QPen(QColor(pixel(line->color)), line->width, Qt::SolidLine,
                      line->width > 1 ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin));
        p.drawLine(line->x1, line->y1, line->x2, line->y2);
      }
    }
    p.end();
    return image;
  }

  void expectSamePixels(const std::vector<yox::testing::TraceRecord>& records) {
    const auto* paint = std::get_if<yox::testing::TracedPaint>(&records.front());
    ASSERT_NE(paint, nullptr);
    const QSize size(paint->clientWidth, paint->clientHeight);
    const QImage plain = plainPage(records, size);
    // The first paint of a surface does not know the glyphs' own ink yet;
    // the second does.
    EXPECT_EQ(surfacePage(records, size, 1), plain) << "first paint";
    EXPECT_EQ(surfacePage(records, size, 2), plain) << "later paints";
  }

  platform::qt::FontTable fonts_;
};

TEST_F(PageDrawing, GoldenPagesHaveThePixelsOfEachOutputDrawnAtOnce) {
  namespace fs = std::filesystem;
  int pages = 0;
  for (const auto& entry :
       fs::directory_iterator(fs::path(YOX_SOURCE_DIR) / "tests/render/golden")) {
    if (entry.path().extension() != ".trace") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string trace(std::istreambuf_iterator<char>(in), {});
    // A trace may hold several paints; the first is a whole page.
    const std::size_t second = trace.find("{\"op\":\"paint\"", 1);
    expectSamePixels(yox::testing::readTrace(trace.substr(0, second)));
    ++pages;
  }
  EXPECT_GE(pages, 5);
}

TEST_F(PageDrawing, InkThatReachesIntoTheNextCellIsCoveredByItsFill) {
  // An italic f overhangs its advance; the runs after it, in the same face
  // and colour, fill their cells over that ink, white on white as much as
  // in another colour, and an underline follows it.
  yox::testing::TracedText f;
  f.face = "Times New Roman";
  f.fontHeight = 40;
  f.weight = FW_NORMAL;
  f.italic = true;
  f.y = 10;
  f.height = 40;
  f.bytes = "f";
  f.textColor = 0;
  f.backColor = TEST_WHITE;
  const HostFont font = fonts_.create(yox::testing::logFontOf(f));
  const RealisedFace& face = *fonts_.find(font)->face;
  f.width = face.advance('f');
  // The case is one only while the glyph's ink does reach past its advance.
  ASSERT_GT(face.inkBox('f', true).right, f.width + 1);
  fonts_.remove(font);

  std::vector<yox::testing::TraceRecord> records{yox::testing::TracedPaint{200, 120, 0}};
  int x = 5;
  for (const std::uint32_t back : {TEST_WHITE, TEST_WHITE, RGB(255, 255, 0)}) {
    f.x = x;
    f.backColor = back;
    records.push_back(f);
    x += f.width;
  }
  f.x = x;
  f.bytes = "x";
  f.underline = true;
  f.backColor = TEST_WHITE;
  records.push_back(f);
  expectSamePixels(records);
}

TEST_F(PageDrawing, GlyphsWaitingToBeDrawnOutliveTheirFontAndFace) {
  // A run's glyphs wait for the next one; meanwhile the program deletes the
  // font, and so many other faces are made that the table lets go of the
  // ones no font uses.
  platform::qt::Surface surface;
  ASSERT_TRUE(surface.reset(QSize(100, 40), 1.0, Qt::white));
  surface.fillRect(RECT{0, 0, 100, 40}, TEST_WHITE);
  LOGFONT lf{};
  lf.lfHeight = 16;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::memcpy(lf.lfFaceName, "Arial", 6);
  const HostFont font = fonts_.create(lf);
  const std::string text = "Hello";
  TextDraw draw;
  draw.font = font;
  draw.x = 5;
  draw.y = 5;
  draw.bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  draw.extent = TextExtent{fonts_.measure(font, draw.bytes).width, 16};
  draw.textColor = 0;
  draw.backColor = TEST_WHITE;
  draw.mode = BackgroundMode::Opaque;
  surface.drawText(*fonts_.find(font), draw);
  fonts_.remove(font);
  for (int height = 17; height < 400; ++height) {
    lf.lfHeight = static_cast<INT>(height);
    fonts_.remove(fonts_.create(lf));
  }
  ASSERT_LT(fonts_.realisedFaces(), 383u) << "faces no font uses were let go";
  const QImage image = surface.image();
  int inked = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      inked += image.pixel(x, y) != qRgb(255, 255, 255);
  }
  EXPECT_GT(inked, 20);
}

TEST_F(PageDrawing, GlyphsLieInsideTheirInkBoxes) {
  // Each byte's glyph drawn alone: every pixel it touches lies in its
  // learnt box, which lies in the box assumed before it is learnt.
  for (const char* name : {"Arial", "Times New Roman", "Courier New"}) {
    for (const int height : {16, 40}) {
      for (const int weight : {FW_NORMAL, FW_BOLD}) {
        for (const int italic : {0, 1}) {
          const FaceKey key{name, static_cast<std::int16_t>(height),
                            static_cast<std::int16_t>(weight),
                            static_cast<std::uint8_t>(italic), 0};
          RealisedFace face(key);
          SCOPED_TRACE(std::string(name) + " " + std::to_string(height) + " " +
                       std::to_string(weight) + " " + std::to_string(italic));
          const QPoint origin(2 * height, 2 * height);
          QImage image(4 * height, 4 * height, QImage::Format_RGB32);
          for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<std::uint8_t>(b);
            image.fill(Qt::white);
            {
              QPainter p(&image);
              p.setRenderHint(QPainter::TextAntialiasing, true);
              QGlyphRun run;
              run.setRawFont(face.rawFont());
              run.setGlyphIndexes({face.glyph(byte)});
              run.setPositions({QPointF(0, 0)});
              p.setPen(Qt::black);
              p.drawGlyphRun(origin, run);
            }
            QRect inked;
            for (int y = 0; y < image.height(); ++y) {
              for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255)) inked |= QRect(x, y, 1, 1);
              }
            }
            const auto rectOf = [&](const RealisedFace::InkBox& box) {
              return box.empty() ? QRect()
                                 : QRect(box.left, box.top, box.right - box.left,
                                         box.bottom - box.top)
                                       .translated(origin);
            };
            const QRect learnt = rectOf(face.inkBox(byte, true));
            const QRect assumed = rectOf(face.inkBox(byte, false));
            if (!inked.isNull()) {
              EXPECT_TRUE(learnt.contains(inked)) << "byte " << b;
            }
            if (!learnt.isEmpty()) {
              EXPECT_TRUE(assumed.contains(learnt)) << "byte " << b;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace platform::qt::test
