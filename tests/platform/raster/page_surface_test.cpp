// A page as the vector formats draw it leaves out only what cannot be seen:
// drawn back into pixels, it is the page drawn operation by operation, to
// the pixel, wherever a background fill hides ink drawn before it.
#include "platform/raster/page_surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fonts/face_library.h"
#include "platform/gdi.h"
#include "platform/raster/cairo_face.h"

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
  const CairoFace* face;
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

// The page's pixels, drawn operation by operation or as for a vector format.
std::vector<std::uint32_t> pixelsOf(const Page& page, bool vectors) {
  PageSurface surface(PAGE, WHITE);
  draw(surface, page);
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, PAGE.width, PAGE.height);
  cairo_t* cr = cairo_create(image);
  if (vectors) {
    surface.replayVectors(cr, PageSurface::Structure::Untagged);
  } else {
    surface.replay(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(image);
  std::vector<std::uint32_t> pixels;
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  for (int y = 0; y < PAGE.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < PAGE.width; ++x) pixels.push_back(row[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(image);
  return pixels;
}

std::size_t differingPixels(const std::vector<std::uint32_t>& a,
                            const std::vector<std::uint32_t>& b) {
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
  return differing + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

class PageSurfaceTest : public ::testing::Test {
 protected:
  FaceLibrary library_;
  CairoFace plain_{arial(24, 0), library_};
  CairoFace slanted_{arial(48, 1), library_};
};

TEST_F(PageSurfaceTest, VectorPagesDrawTheSamePixelsAsThePage) {
  ASSERT_NE(plain_.scaledFont(), nullptr);
  ASSERT_NE(slanted_.scaledFont(), nullptr);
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
    EXPECT_EQ(differingPixels(pixelsOf(c.page, true), pixelsOf(c.page, false)), 0u);
  }
}

// The cases above would see a fill left out where it hides something: the
// slanted f's hook is ink in the next run's cell, which only that run's
// background takes away.
TEST_F(PageSurfaceTest, TheHookOfTheSlantedFReachesIntoTheNextCell) {
  const std::int32_t f =
      slanted_.metrics().width(std::span(reinterpret_cast<const std::uint8_t*>("f"), 1));
  const Page hidden{{{&slanted_, 10, 0, "f"}, {&plain_, 10 + f, 0, "  x"}}};
  Page shown = hidden;
  shown.runs[1].mode = BackgroundMode::Transparent;
  EXPECT_GT(differingPixels(pixelsOf(hidden, false), pixelsOf(shown, false)), 0u);
}

}  // namespace
}  // namespace platform::raster
