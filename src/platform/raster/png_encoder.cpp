#include "platform/raster/png_encoder.h"

#include <spng.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::raster {

namespace {

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

int writeToSink(spng_ctx*, void* user, void* bytes, std::size_t length) {
  return static_cast<ByteSink*>(user)->write(bytes, length) ? 0 : SPNG_IO_ERROR;
}

}  // namespace

bool encodePng(cairo_surface_t* image, ByteSink& sink, const PngSettings& settings) {
  cairo_surface_flush(image);
  const cairo_format_t format = cairo_image_surface_get_format(image);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  if (pixels == nullptr || width <= 0 || height <= 0) return false;

  std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return false;
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(width);
  ihdr.height = static_cast<std::uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  if (spng_set_png_stream(ctx.get(), writeToSink, &sink) != 0 ||
      spng_set_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, settings.filters) != 0 ||
      spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, settings.compressionLevel) !=
          0 ||
      spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, settings.strategy) != 0 ||
      spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                        SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0) {
    return false;
  }
  // Cairo's pixels are native 32-bit words 0xAARRGGBB; the file's are bytes.
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    const auto* words = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = words[x];
      row[3 * x] = static_cast<unsigned char>(p >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(p >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(p);
    }
    const int status = spng_encode_row(ctx.get(), row.data(), row.size());
    if (status != 0 && !(status == SPNG_EOI && y == height - 1)) return false;
  }
  return true;
}

}  // namespace platform::raster
