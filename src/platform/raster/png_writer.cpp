/*
 * Writes one window's page to the sink as a PNG. addPage looks the page up and sizes an image by
 * the scale, then encodePng calls back to draw each band just before compressing it. The sink and
 * strikes are held by reference, so both must outlive the writer.
 */
#include <new>
#include <utility>

#include "platform/raster/page_image.h"
#include "platform/raster/page_writers.h"
#include "platform/raster/png_encoder.h"

namespace platform::raster {

namespace {

class PngWriter final : public PageWriter {
 public:
  PngWriter(double scale, ByteSink& sink, PageLookup pages, GlyphStrikes& strikes)
      : scale_(scale), sink_(sink), pages_(std::move(pages)), strikes_(strikes) {}

  bool addPage(HostWindow window) override {
    PageSurface* page = pages_(window);
    if (page == nullptr || written_) return false;
    // Set before encoding, since a failure may leave part of a PNG in the sink, and no second page
    // may follow it.
    written_ = true;
    try {
      PageImage image(page->size(), scaledSize(page->size(), scale_));
      return encodePng(image, sink_,
                       [this, page](PageImage& band) { page->draw(band, strikes_); });
    } catch (const std::bad_alloc&) {
      outOfMemory_ = true;
      return false;
    }
  }

  bool finish() override { return written_; }
  bool outOfMemory() const override { return outOfMemory_; }

 private:
  double scale_;
  ByteSink& sink_;
  PageLookup pages_;
  GlyphStrikes& strikes_;
  bool written_ = false;
  bool outOfMemory_ = false;
};

}  // namespace

std::unique_ptr<PageWriter> makePngWriter(double scale, ByteSink& sink, PageLookup pages,
                                          GlyphStrikes& strikes) {
  return std::make_unique<PngWriter>(scale, sink, std::move(pages), strikes);
}

}  // namespace platform::raster
