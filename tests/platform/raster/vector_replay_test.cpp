// A page as the vector formats draw it leaves out only what cannot be seen:
// drawn back into pixels by cairo, it is the page as the host draws it for a
// PNG, operation by operation, to the pixel, wherever a background fill
// hides ink drawn before it.
#include "platform/raster/vector_replay.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/fonts/face_library.h"
#include "platform/gdi.h"
#include "platform/raster/glyph_strike.h"
#include "platform/raster/page_image.h"
#include "platform/raster/page_surface.h"
#include "platform/raster/raster_face.h"

namespace platform::raster {
namespace {

constexpr COLORREF WHITE = 0xFFFFFF;
constexpr COLORREF BLACK = 0x000000;
constexpr COLORREF YELLOW = 0x00FFFF;
constexpr ClientSize PAGE{200, 100};

FaceKey arial(std::int16_t height, std::uint8_t italic) {
  return FaceKey{"Arial", height, win16::FW_NORMAL, italic, 34};
}

// One run of text at (x, y), in black on `back`.
struct Run {
  const RasterFace* face;
  std::int32_t x, y;
  std::string text;
  COLORREF back = WHITE;
  BackgroundMode mode = BackgroundMode::Opaque;
  bool underline = false;
};

struct Page {
  std::vector<Run> runs;
  std::vector<LineDraw> rules = {};  // drawn before the runs
};

void draw(PageSurface& surface, const Page& page) {
  for (const LineDraw& rule : page.rules) surface.drawLine(rule);
  for (const Run& run : page.runs) {
    TextDraw text;
    text.x = run.x;
    text.y = run.y;
    text.bytes = std::span(reinterpret_cast<const std::uint8_t*>(run.text.data()),
                           run.text.size());
    const FaceMetrics& m = run.face->metrics();
    text.extent = TextExtent{m.width(text.bytes), m.cellHeight};
    text.textColor = BLACK;
    text.backColor = run.back;
    text.mode = run.mode;
    surface.drawText(*run.face, run.underline, false, 0, text);
  }
}

// Each pixel as 0xRRGGBB.
using Pixels = std::vector<std::uint32_t>;

// The page drawn by the host as a PNG page is, every operation in turn,
// band by band.
Pixels drawnPixels(const Page& page, GlyphStrikes& strikes) {
  PageSurface surface(PAGE, WHITE);
  draw(surface, page);
  PageImage image(PAGE, PAGE);
  Pixels pixels;
  do {
    surface.draw(image, strikes);
    // Each row of the PNG's data starts with the byte of its filter.
    const std::span<const std::uint8_t> rows = image.pngRows();
    const std::size_t stride = 1 + 3 * static_cast<std::size_t>(PAGE.width);
    for (std::size_t row = 0; row + stride <= rows.size(); row += stride) {
      for (std::size_t x = row + 1; x < row + stride; x += 3) {
        pixels.push_back(std::uint32_t{rows[x]} << 16 | std::uint32_t{rows[x + 1]} << 8 |
                         rows[x + 2]);
      }
    }
  } while (image.nextBand());
  return pixels;
}

// The page as a vector format draws it, drawn into pixels by cairo.
Pixels vectorPixels(const Page& page) {
  PageSurface surface(PAGE, WHITE);
  draw(surface, page);
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, PAGE.width, PAGE.height);
  cairo_t* cr = cairo_create(image);
  replayVectors(surface, cr, VectorStructure::Untagged);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  Pixels pixels;
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  for (int y = 0; y < PAGE.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < PAGE.width; ++x) pixels.push_back(row[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(image);
  return pixels;
}

std::size_t differingPixels(const Pixels& a, const Pixels& b) {
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
  return differing + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

class VectorReplayTest : public ::testing::Test {
 protected:
  FaceLibrary library_;
  GlyphStrikes strikes_;
  RasterFace plain_{arial(24, 0), library_};
  RasterFace slanted_{arial(48, 1), library_};
};

TEST_F(VectorReplayTest, VectorPagesDrawTheSamePixelsAsThePage) {
  ASSERT_NE(plain_.realised()->face, nullptr);
  ASSERT_NE(slanted_.realised()->face, nullptr);
  const std::int32_t f =
      slanted_.metrics().width(std::span(reinterpret_cast<const std::uint8_t*>("f"), 1));
  const struct {
    const char* name;
    Page page;
  } cases[] = {
      {"words side by side, each on its own background",
       {{{&plain_, 5, 0, "Plain"},
         {&plain_, 5 + 60, 0, " words"},
         {&plain_, 5, 30, "below"}}}},
      {"a slanted f whose hook reaches into the next cell, which hides it",
       {{{&slanted_, 10, 0, "f"}, {&plain_, 10 + f, 0, "  x"}}}},
      {"a yellow background under the next run's white one",
       {{{&plain_, 5, 0, "yellow", YELLOW}, {&plain_, 30, 0, "white"}}}},
      {"a rule under a run's background",
       {{{&plain_, 5, 0, "over the rule"}}, {LineDraw{0, 12, 200, 12, 2, BLACK}}}},
      {"underlined runs and runs without a background",
       {{{&plain_, 5, 0, "under", WHITE, BackgroundMode::Opaque, true},
         {&plain_, 70, 0, " clear", WHITE, BackgroundMode::Transparent},
         {&plain_, 130, 0, " also", WHITE, BackgroundMode::Transparent}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(differingPixels(vectorPixels(c.page), drawnPixels(c.page, strikes_)), 0u);
  }
}

// The cases above would see a fill left out where it hides something: the
// slanted f's hook is ink in the next run's cell, which only that run's
// background takes away.
TEST_F(VectorReplayTest, TheHookOfTheSlantedFReachesIntoTheNextCell) {
  const std::int32_t f =
      slanted_.metrics().width(std::span(reinterpret_cast<const std::uint8_t*>("f"), 1));
  const Page hidden{{{&slanted_, 10, 0, "f"}, {&plain_, 10 + f, 0, "  x"}}};
  Page shown = hidden;
  shown.runs[1].mode = BackgroundMode::Transparent;
  EXPECT_GT(differingPixels(drawnPixels(hidden, strikes_), drawnPixels(shown, strikes_)),
            0u);
}

}  // namespace
}  // namespace platform::raster
