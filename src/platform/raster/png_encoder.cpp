#include "platform/raster/png_encoder.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "platform/raster/populated_memory.h"

namespace platform::raster {

namespace {

constexpr std::array<std::uint8_t, 8> SIGNATURE = {0x89, 'P',  'N',  'G',
                                                   '\r', '\n', 0x1A, '\n'};
// Each block of compressed output is one IDAT chunk of at most this size.
constexpr std::size_t IDAT_BYTES = 64 * 1024;
// ISA-L's level 1 with its small token buffer: the larger ones save 5 % of
// the time of a page and cost 200 KB more.
constexpr int DEFLATE_LEVEL = 1;
constexpr std::size_t LEVEL_BUFFER_BYTES = ISAL_DEF_LVL1_SMALL;

constexpr std::size_t alignedUp(std::size_t bytes) {
  return (bytes + 63) & ~std::size_t{63};
}

void putBigEndian(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

// A chunk: its length, type, data and the CRC-32 of type and data.
bool writeChunk(ByteSink& sink, const char (&type)[5],
                std::span<const std::uint8_t> data) {
  std::uint8_t head[8];
  putBigEndian(head, static_cast<std::uint32_t>(data.size()));
  std::copy_n(type, 4, head + 4);
  std::uint32_t crc = crc32_gzip_refl(0, head + 4, 4);
  crc = crc32_gzip_refl(crc, data.data(), data.size());
  std::uint8_t tail[4];
  putBigEndian(tail, crc);
  return sink.write(head, sizeof head) &&
         (data.empty() || sink.write(data.data(), data.size())) &&
         sink.write(tail, sizeof tail);
}

}  // namespace

bool encodePng(PageImage& image, ByteSink& sink,
               const std::function<void(PageImage&)>& drawBand) {
  std::uint8_t header[13];
  putBigEndian(header, static_cast<std::uint32_t>(image.width()));
  putBigEndian(header + 4, static_cast<std::uint32_t>(image.height()));
  header[8] = 8;   // bits per sample
  header[9] = 2;   // RGB
  header[10] = 0;  // deflate
  header[11] = 0;  // the five filters, each row naming its own
  header[12] = 0;  // not interlaced
  if (!sink.write(SIGNATURE.data(), SIGNATURE.size()) ||
      !writeChunk(sink, "IHDR", header)) {
    return false;
  }

  // The stream's state, its level buffer and the output buffer, in one
  // block: nearly all of their pages are written on a page of text.
  constexpr std::size_t LEVEL_BUFFER_AT = alignedUp(sizeof(isal_zstream));
  constexpr std::size_t OUT_AT = alignedUp(LEVEL_BUFFER_AT + LEVEL_BUFFER_BYTES);
  const auto memory = std::make_unique_for_overwrite<std::uint8_t[]>(OUT_AT + IDAT_BYTES);
  populate(memory.get(), OUT_AT + IDAT_BYTES);
  auto* const stream = new (memory.get()) isal_zstream;
  isal_deflate_init(stream);
  const std::span<std::uint8_t> out(memory.get() + OUT_AT, IDAT_BYTES);
  stream->level = DEFLATE_LEVEL;
  stream->level_buf = memory.get() + LEVEL_BUFFER_AT;
  stream->level_buf_size = static_cast<std::uint32_t>(LEVEL_BUFFER_BYTES);
  stream->gzip_flag = IGZIP_ZLIB;
  stream->flush = NO_FLUSH;
  stream->next_out = out.data();
  stream->avail_out = static_cast<std::uint32_t>(out.size());
  for (;;) {
    drawBand(image);
    const bool last = image.bandTop() + image.bandRows() >= image.height();
    const std::span<const std::uint8_t> rows = image.pngRows();
    stream->next_in = const_cast<std::uint8_t*>(rows.data());
    stream->avail_in = static_cast<std::uint32_t>(rows.size());
    stream->end_of_stream = last ? 1 : 0;
    do {
      // Every IDAT chunk but the last is a full output buffer.
      if (stream->avail_out == 0) {
        if (!writeChunk(sink, "IDAT", out)) return false;
        stream->next_out = out.data();
        stream->avail_out = static_cast<std::uint32_t>(out.size());
      }
      if (isal_deflate(stream) != COMP_OK) return false;
    } while (stream->avail_in > 0 ||
             (last && stream->internal_state.state != ZSTATE_END));
    if (last || !image.nextBand()) break;
  }
  const std::size_t produced = out.size() - stream->avail_out;
  return (produced == 0 || writeChunk(sink, "IDAT", out.first(produced))) &&
         writeChunk(sink, "IEND", {});
}

}  // namespace platform::raster
