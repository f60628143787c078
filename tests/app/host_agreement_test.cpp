// The desktop host (drawing off screen) and the raster host over every
// document of the corpus, at several sizes and scroll positions: they measure
// through the same face metrics, so the drawing traces are the same to the
// byte; and they draw the same files at the same sizes, so their pixels
// differ only in how the glyphs' edges are smoothed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "corpus.h"
#include "document/document_state.h"
#include "platform/core.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_host.h"
#include "platform/raster/raster_host.h"
#include "png_pixels.h"
#include "render_harness.h"

namespace platform::raster::test {
namespace {

namespace fs = std::filesystem;

struct View {
  ClientSize client;
  std::int16_t scroll;
};
// A common window, a small one that wraps often, a wide one far down.
constexpr View VIEWS[] = {
    {{640, 480}, 0}, {{300, 200}, 0}, {{300, 200}, 7}, {{1000, 700}, 40}};

// Each page reduced to ink where its grey level is below the middle.
constexpr int INK_THRESHOLD = 128;
// Pixels whose ink differs between the hosts, per pixel inked by either.
// Measured over the corpus at these views: 0 (both hosts hint the same
// FreeType outlines vertically only; at most a handful of pixels of a page
// differ at all, at the round ends of wide rules, and none by ink). Unhinted
// glyphs on one side gave 8 to 37 %, a page one pixel lower gives over 40 %.
// The tolerance leaves room for one glyph's edge on a page.
constexpr double INK_TOLERANCE = 0.002;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Page {
  std::string trace;
  Pixels pixels;
};

class StringSink final : public ByteSink {
 public:
  bool write(const void* bytes, std::size_t count) override {
    text.append(static_cast<const char*>(bytes), count);
    return true;
  }
  std::string text;
};

Page qtPage(const std::string& document, const View& view) {
  qt::QtHostOptions options;
  options.offscreen = true;
  options.clientSize = view.client;
  options.messageBoxes = qt::MessageBoxOutput::StandardError;
  static int argc = 1;
  static char name[] = "yox_host_agreement_tests";
  static char* argv[] = {name, nullptr};
  yox::test::Viewer viewer(qt::makeQtHost(argc, argv, options));
  viewer.load(document);
  if (view.scroll != 0) viewer.scroll(view.scroll);
  Page page;
  page.trace = viewer.paintTrace();
  const HostWindow window = core().hostWindowOf(yox::mainWindow);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const QVariant id = widget->property(qt::HOST_WINDOW_PROPERTY);
    auto* host = dynamic_cast<qt::HostWindowWidget*>(widget);
    if (!id.isValid() || id.toUInt() != window.id || host == nullptr) continue;
    const QImage image = host->surface().image().convertToFormat(QImage::Format_RGB888);
    page.pixels.width = image.width();
    page.pixels.height = image.height();
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      page.pixels.rgb.insert(page.pixels.rgb.end(), row, row + 3 * image.width());
    }
  }
  return page;
}

Page rasterPage(const std::string& document, const View& view) {
  RasterHostOptions options;
  options.clientSize = view.client;
  auto host = std::make_unique<RasterHost>(options);
  RasterHost& raster = *host;
  yox::test::Viewer viewer(std::move(host));
  viewer.load(document);
  if (view.scroll != 0) viewer.scroll(view.scroll);
  Page page;
  page.trace = viewer.paintTrace();
  StringSink png;
  const auto writer = raster.pageWriter(PageFormat::Png, 1.0, png);
  EXPECT_TRUE(writer->addPage(core().hostWindowOf(yox::mainWindow)) && writer->finish());
  page.pixels = decodePng(png.text);
  return page;
}

std::vector<bool> inkOf(const Pixels& p) {
  std::vector<bool> ink(static_cast<std::size_t>(p.width) * p.height);
  for (std::size_t i = 0; i < ink.size(); ++i) {
    const int grey =
        (299 * p.rgb[3 * i] + 587 * p.rgb[3 * i + 1] + 114 * p.rgb[3 * i + 2]) / 1000;
    ink[i] = grey < INK_THRESHOLD;
  }
  return ink;
}

// Pixels inked in one page and not in the other, per pixel inked in either.
double inkDifference(const Pixels& a, const Pixels& b) {
  const std::vector<bool> inkA = inkOf(a), inkB = inkOf(b);
  std::size_t differing = 0, inked = 0;
  for (std::size_t i = 0; i < inkA.size(); ++i) {
    differing += inkA[i] != inkB[i] ? 1 : 0;
    inked += inkA[i] || inkB[i] ? 1 : 0;
  }
  return inked == 0 ? 0.0 : static_cast<double>(differing) / static_cast<double>(inked);
}

TEST(HostAgreement, TracesAreIdenticalAndInkAgreesOnTheWholeCorpus) {
  const std::vector<fs::path> files = yox::test::corpus();
  ASSERT_GE(files.size(), 8u);
  double worst = 0.0;
  for (const fs::path& file : files) {
    const std::string document = readFile(file);
    for (const View& view : VIEWS) {
      SCOPED_TRACE(file.filename().string() + " at " + std::to_string(view.client.width) +
                   "x" + std::to_string(view.client.height) + " from line " +
                   std::to_string(view.scroll));
      const Page qt = qtPage(document, view);
      const Page raster = rasterPage(document, view);
      EXPECT_FALSE(raster.trace.empty());
      EXPECT_EQ(qt.trace, raster.trace);
      ASSERT_EQ(qt.pixels.width, view.client.width);
      ASSERT_EQ(qt.pixels.height, view.client.height);
      ASSERT_EQ(raster.pixels.width, view.client.width);
      ASSERT_EQ(raster.pixels.height, view.client.height);
      const double difference = inkDifference(qt.pixels, raster.pixels);
      EXPECT_LE(difference, INK_TOLERANCE);
      worst = std::max(worst, difference);
    }
  }
  RecordProperty("worst_ink_difference", std::to_string(worst));
}

// The measure is sharp enough to see a layout that is off: the same page
// drawn one pixel lower differs by far more than the tolerance.
TEST(HostAgreement, InkMeasureSeesAShiftedPage) {
  const std::string document = readFile(fs::path(YOX_SOURCE_DIR) / "examples/tour.yox");
  const Page page = rasterPage(document, VIEWS[0]);
  Pixels shifted = page.pixels;
  const std::size_t row = 3 * static_cast<std::size_t>(shifted.width);
  std::copy(page.pixels.rgb.begin(), page.pixels.rgb.end() - static_cast<long>(row),
            shifted.rgb.begin() + static_cast<long>(row));
  EXPECT_GT(inkDifference(page.pixels, shifted), 100 * INK_TOLERANCE);
}

}  // namespace
}  // namespace platform::raster::test
