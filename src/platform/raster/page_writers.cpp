#include "platform/raster/page_writers.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/fonts/code_page_1252.h"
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

// Whether the bytes are UTF-8 as cairo takes it: no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
bool isUtf8(const std::string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    char32_t c = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0x80) {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// A title in UTF-8, which cairo insists on (any other string puts the whole
// surface in error): a name that is not UTF-8 is read as the viewer reads
// its bytes.
std::string utf8Title(const std::string& name) {
  if (isUtf8(name)) return name;
  std::string title;
  for (const char c : name) appendUtf8(title, static_cast<std::uint8_t>(c));
  return title;
}

// The root of a tagged PDF's structure, around the elements of every page.
constexpr const char* TAG_DOCUMENT = "Document";

// A PDF of any number of pages, or an SVG of one. A PDF is one surface and
// one context for all of its pages, with the structure of all of them
// under one document element.
class VectorWriter final : public PageWriter {
 public:
  VectorWriter(PageFormat format, ByteSink& sink, PageLookup pages, const PdfInfo& pdf)
      : format_(format),
        stream_{sink},
        pages_(std::move(pages)),
        creator_(pdf.creator),
        title_(utf8Title(pdf.title)) {}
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
        if (!creator_.empty()) {
          cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR,
                                         creator_.c_str());
        }
        if (!title_.empty()) {
          cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE,
                                         title_.c_str());
        }
        begin(POINTS_PER_PIXEL);
        cairo_tag_begin(cr_, TAG_DOCUMENT, "");
      } else {
        cairo_pdf_surface_set_size(surface_, width * POINTS_PER_PIXEL,
                                   height * POINTS_PER_PIXEL);
      }
      page->replayVectors(cr_, PageSurface::Structure::Tagged);
    } else {
      surface_ =
          cairo_svg_surface_create_for_stream(&Stream::write, &stream_, width, height);
      cairo_svg_surface_set_document_unit(surface_, CAIRO_SVG_UNIT_PX);
      begin(1.0);
      page->replayVectors(cr_, PageSurface::Structure::Untagged);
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
  std::string creator_;
  std::string title_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int pagesWritten_ = 0;
  bool outOfMemory_ = false;
};

}  // namespace

std::unique_ptr<PageWriter> makePageWriter(PageFormat format, double scale,
                                           ByteSink& sink, PageLookup pages,
                                           const PdfInfo& pdf) {
  if (format == PageFormat::Png) {
    return std::make_unique<PngWriter>(scale, sink, std::move(pages));
  }
  return std::make_unique<VectorWriter>(format, sink, std::move(pages), pdf);
}

}  // namespace platform::raster
