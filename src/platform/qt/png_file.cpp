#include "platform/qt/png_file.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace platform::qt {

namespace {

// zlib's output is cut into chunks of this size.
constexpr std::size_t kChunkBytes = 64 * 1024;

void putBigEndian(unsigned char* at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value >> 24);
  at[1] = static_cast<unsigned char>(value >> 16);
  at[2] = static_cast<unsigned char>(value >> 8);
  at[3] = static_cast<unsigned char>(value);
}

class PngOutput {
 public:
  explicit PngOutput(ByteSink& sink) : sink_(sink) {}

  void bytes(const unsigned char* data, std::size_t count) {
    if (ok_ && count > 0 && !sink_.write(data, count)) ok_ = false;
  }
  // Length, type, data and the CRC of type and data.
  void chunk(const char (&type)[5], const unsigned char* data, std::size_t count) {
    unsigned char head[8];
    putBigEndian(head, static_cast<std::uint32_t>(count));
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<unsigned char>(type[i]);
    uLong crc = crc32(0L, head + 4, 4);
    if (count > 0) crc = crc32(crc, data, static_cast<uInt>(count));
    unsigned char tail[4];
    putBigEndian(tail, static_cast<std::uint32_t>(crc));
    bytes(head, sizeof head);
    bytes(data, count);
    bytes(tail, sizeof tail);
  }
  bool ok() const { return ok_; }

 private:
  ByteSink& sink_;
  bool ok_ = true;
};

bool encode(const QImage& image, ByteSink& sink) {
  PngOutput out(sink);
  static constexpr unsigned char kSignature[8] = {0x89, 'P',  'N',  'G',
                                                  '\r', '\n', 0x1A, '\n'};
  out.bytes(kSignature, sizeof kSignature);

  const int width = image.width();
  const int height = image.height();
  std::array<unsigned char, 13> header{};
  putBigEndian(header.data(), static_cast<std::uint32_t>(width));
  putBigEndian(header.data() + 4, static_cast<std::uint32_t>(height));
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  out.chunk("IHDR", header.data(), header.size());

  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return false;
  std::vector<unsigned char> row(1 + 3 * static_cast<std::size_t>(width));
  std::vector<unsigned char> compressed(kChunkBytes);
  stream.next_out = compressed.data();
  stream.avail_out = static_cast<uInt>(compressed.size());
  bool deflated = true;
  for (int y = 0; y < height && deflated && out.ok(); ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    row[0] = 0;  // no filter
    unsigned char* to = row.data() + 1;
    for (int x = 0; x < width; ++x) {
      *to++ = static_cast<unsigned char>(qRed(pixels[x]));
      *to++ = static_cast<unsigned char>(qGreen(pixels[x]));
      *to++ = static_cast<unsigned char>(qBlue(pixels[x]));
    }
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    while (true) {
      const int result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR) {
        deflated = false;
        break;
      }
      const bool full = stream.avail_out == 0;
      const bool finished = result == Z_STREAM_END;
      if (full || finished) {
        out.chunk("IDAT", compressed.data(), compressed.size() - stream.avail_out);
        stream.next_out = compressed.data();
        stream.avail_out = static_cast<uInt>(compressed.size());
      }
      if (finished || (!full && stream.avail_in == 0 && flush == Z_NO_FLUSH)) break;
      if (!full) {
        deflated = false;  // zlib made no progress: never expected
        break;
      }
    }
  }
  deflateEnd(&stream);
  out.chunk("IEND", nullptr, 0);
  return deflated && out.ok();
}

}  // namespace

bool writePng(const QImage& image, ByteSink& sink) {
  if (image.isNull()) return false;
  const QImage rgb = image.format() == QImage::Format_RGB32
                         ? image
                         : image.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) return false;
  return encode(rgb, sink);
}

}  // namespace platform::qt
