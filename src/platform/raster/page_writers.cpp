#include "platform/raster/page_writers.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/raster/vector_replay.h"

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

// The root of a tagged PDF's structure, around the elements of every page.
constexpr const char* TAG_DOCUMENT = "Document";

// A PDF of any number of pages, or an SVG of one. A PDF is one surface and
// one context for all of its pages, with the structure of all of them
// under one document element.
class VectorWriter final : public PageWriter {
 public:
  VectorWriter(PageFormat format, ByteSink& sink, PageLookup pages, const PdfInfo& pdf)
      : format_(format), stream_{sink}, pages_(std::move(pages)), pdf_(pdf) {}
  ~VectorWriter() override {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
  }

  bool addPage(HostWindow window) override {
    PageSurface* page = pages_(window);
    if (page == nullptr || (format_ == PageFormat::Svg && pagesWritten_ > 0))
      return false;
    const double width = std::max<int>(1, page->size().width);
    const double height = std::max<int>(1, page->size().height);
    if (format_ == PageFormat::Pdf) {
      if (surface_ == nullptr) {
        surface_ = cairo_pdf_surface_create_for_stream(&Stream::write, &stream_,
                                                       width * POINTS_PER_PIXEL,
                                                       height * POINTS_PER_PIXEL);
        if (!pdf_.creator.empty()) {
          cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR,
                                         pdf_.creator.c_str());
        }
        if (!pdf_.title.empty()) {
          cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE,
                                         pdf_.title.c_str());
        }
        begin(POINTS_PER_PIXEL);
        cairo_tag_begin(cr_, TAG_DOCUMENT, "");
      } else {
        cairo_pdf_surface_set_size(surface_, width * POINTS_PER_PIXEL,
                                   height * POINTS_PER_PIXEL);
      }
      replayVectors(*page, cr_, VectorStructure::Tagged);
    } else {
      surface_ =
          cairo_svg_surface_create_for_stream(&Stream::write, &stream_, width, height);
      cairo_svg_surface_set_document_unit(surface_, CAIRO_SVG_UNIT_PX);
      begin(1.0);
      replayVectors(*page, cr_, VectorStructure::Untagged);
    }
    cairo_show_page(cr_);
    ++pagesWritten_;
    outOfMemory_ = cairo_status(cr_) == CAIRO_STATUS_NO_MEMORY;
    return cairo_status(cr_) == CAIRO_STATUS_SUCCESS && !stream_.failed;
  }

  bool finish() override {
    if (surface_ == nullptr) return false;
    if (format_ == PageFormat::Pdf) cairo_tag_end(cr_, TAG_DOCUMENT);
    const cairo_status_t drawn = cairo_status(cr_);
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    const cairo_status_t finished = cairo_surface_status(surface_);
    outOfMemory_ = outOfMemory_ || drawn == CAIRO_STATUS_NO_MEMORY ||
                   finished == CAIRO_STATUS_NO_MEMORY;
    return drawn == CAIRO_STATUS_SUCCESS && finished == CAIRO_STATUS_SUCCESS &&
           !stream_.failed;
  }
  bool outOfMemory() const override { return outOfMemory_; }

 private:
  // The context of all pages, whose user space is the pages' pixels.
  void begin(double unit) {
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, unit, unit);
  }

  PageFormat format_;
  Stream stream_;
  PageLookup pages_;
  PdfInfo pdf_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int pagesWritten_ = 0;
  bool outOfMemory_ = false;
};

}  // namespace
}  // namespace platform::raster

platform::raster::PageWriter* yox_vector_page_writer(
    platform::raster::PageFormat format, platform::ByteSink* sink,
    platform::raster::PageLookup* pages, const platform::raster::PdfInfo* pdf) {
  return new platform::raster::VectorWriter(format, *sink, *pages, *pdf);
}
