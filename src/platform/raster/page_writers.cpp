#include "platform/raster/page_writers.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/raster/png_encoder.h"

namespace platform::raster {

namespace {

// Vector pages keep the screen's 96 pixels per inch in 72 points per inch.
constexpr double POINTS_PER_PIXEL = 72.0 / 96.0;

// The sink as cairo's stream, which remembers that a write failed.
struct Stream {
  ByteSink& sink;
  bool failed = false;

  static cairo_status_t write(void* closure, const unsigned char* data,
                              unsigned int length) {
    auto* stream = static_cast<Stream*>(closure);
    if (stream->failed || !stream->sink.write(data, length)) {
      stream->failed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }
};

class PngWriter final : public PageWriter {
 public:
  PngWriter(double scale, ByteSink& sink, PageLookup pages)
      : scale_(scale), sink_(sink), pages_(std::move(pages)) {}

  bool addPage(HostWindow window) override {
    PageSurface* page = pages_(window);
    if (page == nullptr || written_) return false;
    written_ = true;
    const ClientSize pixels = scaledSize(page->size(), scale_);
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.width, pixels.height);
    cairo_t* cr = cairo_create(image);
    cairo_scale(
        cr, static_cast<double>(pixels.width) / std::max<int>(1, page->size().width),
        static_cast<double>(pixels.height) / std::max<int>(1, page->size().height));
    page->replay(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    outOfMemory_ = cairo_status(cr) == CAIRO_STATUS_NO_MEMORY;
    cairo_destroy(cr);
    const bool ok = drawn && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
                    encodePng(image, sink_);
    cairo_surface_destroy(image);
    return ok;
  }

  bool finish() override { return written_; }
  bool outOfMemory() const override { return outOfMemory_; }

 private:
  double scale_;
  ByteSink& sink_;
  PageLookup pages_;
  bool written_ = false;
  bool outOfMemory_ = false;
};

// A PDF of any number of pages, or an SVG of one.
class VectorWriter final : public PageWriter {
 public:
  VectorWriter(PageFormat format, ByteSink& sink, PageLookup pages, std::string creator)
      : format_(format),
        stream_{sink},
        pages_(std::move(pages)),
        creator_(std::move(creator)) {}
  ~VectorWriter() override {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
  }

  bool addPage(HostWindow window) override {
    PageSurface* page = pages_(window);
    if (page == nullptr || (format_ == PageFormat::Svg && pagesWritten_ > 0))
      return false;
    const double width = std::max<int>(1, page->size().width);
    const double height = std::max<int>(1, page->size().height);
    double unit = 1.0;
    if (format_ == PageFormat::Pdf) {
      unit = POINTS_PER_PIXEL;
      if (surface_ == nullptr) {
        surface_ = cairo_pdf_surface_create_for_stream(&Stream::write, &stream_,
                                                       width * unit, height * unit);
        if (!creator_.empty()) {
          cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR,
                                         creator_.c_str());
        }
      } else {
        cairo_pdf_surface_set_size(surface_, width * unit, height * unit);
      }
    } else {
      surface_ =
          cairo_svg_surface_create_for_stream(&Stream::write, &stream_, width, height);
      cairo_svg_surface_set_document_unit(surface_, CAIRO_SVG_UNIT_PX);
    }
    cairo_t* cr = cairo_create(surface_);
    cairo_scale(cr, unit, unit);
    page->replay(cr);
    cairo_show_page(cr);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && !stream_.failed;
    outOfMemory_ = cairo_status(cr) == CAIRO_STATUS_NO_MEMORY;
    cairo_destroy(cr);
    ++pagesWritten_;
    return ok;
  }

  bool finish() override {
    if (surface_ == nullptr) return false;
    cairo_surface_finish(surface_);
    outOfMemory_ =
        outOfMemory_ || cairo_surface_status(surface_) == CAIRO_STATUS_NO_MEMORY;
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && !stream_.failed;
  }
  bool outOfMemory() const override { return outOfMemory_; }

 private:
  PageFormat format_;
  Stream stream_;
  PageLookup pages_;
  std::string creator_;
  cairo_surface_t* surface_ = nullptr;
  int pagesWritten_ = 0;
  bool outOfMemory_ = false;
};

}  // namespace

std::unique_ptr<PageWriter> makePageWriter(PageFormat format, double scale,
                                           ByteSink& sink, PageLookup pages,
                                           std::string_view creator) {
  if (format == PageFormat::Png) {
    return std::make_unique<PngWriter>(scale, sink, std::move(pages));
  }
  return std::make_unique<VectorWriter>(format, sink, std::move(pages),
                                        std::string(creator));
}

}  // namespace platform::raster
