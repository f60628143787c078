// A page is drawn band by band, and the bands after the first pass over
// the runs that cannot reach them: a run is the same wherever the bands'
// edges fall, inside a later band or across an edge, as in the first band.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/fonts/face_library.h"
#include "platform/raster/glyph_strike.h"
#include "platform/raster/page_image.h"
#include "platform/raster/page_surface.h"
#include "platform/raster/raster_face.h"

namespace platform::raster {
namespace {

constexpr COLORREF WHITE = 0xFFFFFF;
constexpr COLORREF BLACK = 0x000000;
constexpr std::int16_t WIDTH = 200;
constexpr std::size_t STRIDE = 1 + 3 * static_cast<std::size_t>(WIDTH);
// Rows in a band, as the image divides a page of this width.
constexpr int BAND_ROWS = static_cast<int>(PageImage::BAND_BYTES / STRIDE);
constexpr std::int16_t HEIGHT = 4 * BAND_ROWS;

// Every row of the page, without the filter bytes, drawn with strikes of
// its own, as the first page of a process is.
std::vector<std::vector<std::uint8_t>> drawnRows(const PageSurface& surface) {
  GlyphStrikes strikes;
  PageImage image(ClientSize{WIDTH, HEIGHT}, ClientSize{WIDTH, HEIGHT});
  std::vector<std::vector<std::uint8_t>> rows;
  do {
    surface.draw(image, strikes);
    const std::span<const std::uint8_t> band = image.pngRows();
    for (std::size_t at = 0; at + STRIDE <= band.size(); at += STRIDE) {
      rows.emplace_back(band.begin() + at + 1, band.begin() + at + STRIDE);
    }
  } while (image.nextBand());
  return rows;
}

// A page of one run of text, at row `top`, in black on the page's white.
PageSurface pageWithRun(const RasterFace& face, std::span<const std::uint8_t> bytes,
                        int top) {
  PageSurface surface(ClientSize{WIDTH, HEIGHT}, WHITE);
  TextDraw run;
  run.x = 10;
  run.y = top;
  run.bytes = bytes;
  run.extent = TextExtent{face.metrics().width(bytes), face.metrics().cellHeight};
  run.textColor = BLACK;
  run.mode = BackgroundMode::Transparent;
  surface.drawText(face, false, false, 0, run);
  return surface;
}

TEST(PageBands, ARunIsDrawnAlikeInEveryBandAndAcrossTheirEdges) {
  FaceLibrary library;
  // Accents, descenders and a slant: ink far above and below the baseline.
  const RasterFace face{FaceKey{"Arial", 40, 400, 1, 34}, library};
  ASSERT_NE(face.realised()->face, nullptr);
  const std::string text = "\xC9gjy\xC5|";
  const auto bytes =
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const int cell = face.metrics().cellHeight;
  // Room around the cell for ink beyond it.
  constexpr int MARGIN = 20;
  const int window = cell + 2 * MARGIN;

  // The run in the first band, as it is drawn there.
  const auto first = drawnRows(pageWithRun(face, bytes, MARGIN));
  const std::vector<std::uint8_t> white(STRIDE - 1, 0xFF);
  int inked = 0;
  for (int r = 0; r < window; ++r) inked += first[r] != white ? 1 : 0;
  EXPECT_GT(inked, cell / 2);

  const int tops[] = {
      BAND_ROWS + MARGIN,        // inside the second band
      2 * BAND_ROWS - cell / 2,  // across the edge of the third
      3 * BAND_ROWS - cell + 1,  // its cell's last row in the third band
      3 * BAND_ROWS - 1,         // its cell's first row in the third band
      HEIGHT - cell - MARGIN,    // at the bottom of the last band
  };
  for (const int top : tops) {
    SCOPED_TRACE("run at row " + std::to_string(top));
    const auto rows = drawnRows(pageWithRun(face, bytes, top));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(HEIGHT));
    int differing = 0;
    for (int r = 0; r < HEIGHT; ++r) {
      const int inRun = r - (top - MARGIN);
      const auto& expected = inRun >= 0 && inRun < window ? first[inRun] : white;
      differing += rows[r] != expected ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace platform::raster
