/*
 * Decodes a PNG held in memory with libspng and fills the result only after the last step has
 * succeeded, so that a failure at any step gives the empty image.
 */
#include "png_pixels.h"

#include <spng.h>

#include <memory>

namespace platform::raster::test {

Pixels decodePng(const std::string& png) {
  Pixels pixels;
  // The deleter frees the context on the early returns as well.
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx || spng_set_png_buffer(ctx.get(), png.data(), png.size()) != 0) return pixels;
  spng_ihdr ihdr{};
  std::size_t size = 0;
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &size) != 0) {
    return pixels;
  }
  std::vector<std::uint8_t> rgb(size);
  if (spng_decode_image(ctx.get(), rgb.data(), size, SPNG_FMT_RGB8, 0) != 0)
    return pixels;
  pixels.width = static_cast<int>(ihdr.width);
  pixels.height = static_cast<int>(ihdr.height);
  pixels.rgb = std::move(rgb);
  return pixels;
}

}  // namespace platform::raster::test
