// yox_render_floor: the least a program can do to write the PNG of a page
// that yoxrender writes, with the same libraries. It reads a floor plan (the
// page's fills, glyph runs with their positions and rules, made from the
// drawing trace before any timing), opens the same font files with
// FreeType, draws with the raster host's own image and glyph strikes (the
// same FreeType rendering and the same compositing) into an image of the
// same size, and encodes it with the same encoder and settings, written to
// a temporary, synced to the disk and renamed, as yoxrender writes its file.
//
// With --start-only it does only what any program that draws the page in
// a process of its own pays before it draws: it starts on these libraries,
// opens the plan's faces and sets each one up (its first glyph, which sets
// up the hinter for the face), and writes the bytes of a finished PNG
// (REFERENCE, yoxrender's own) the same way; it draws and encodes nothing.
//
//   yox_render_floor PLAN OUT.png [SCALE]
//   yox_render_floor --start-only REFERENCE.png PLAN OUT.png
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "floor_plan.h"
#include "platform/byte_sink.h"
#include "platform/raster/glyph_strike.h"
#include "platform/raster/page_image.h"
#include "platform/raster/png_encoder.h"
#include "platform/raster/raster_host.h"

namespace {

using platform::raster::GlyphStrike;
using platform::raster::PageImage;

class FileSink final : public platform::ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool write(const void* bytes, std::size_t count) override {
    return std::fwrite(bytes, 1, count, file_) == count;
  }

 private:
  std::FILE* file_;
};

// One strike per planned face, at the image's scale.
std::vector<std::unique_ptr<GlyphStrike>> openFaces(const yox::bench::FloorPlan& plan,
                                                    double scaleX, double scaleY) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType failed");
  std::vector<std::unique_ptr<GlyphStrike>> strikes;
  for (const yox::bench::PlannedFace& face : plan.faces) {
    FT_Face ft = nullptr;
    if (FT_New_Face(library, face.path.c_str(), face.index, &ft) != 0) {
      throw std::runtime_error("cannot open " + face.path);
    }
    strikes.push_back(std::make_unique<GlyphStrike>(ft, face.pixelSize, scaleX, scaleY));
  }
  return strikes;
}

void draw(PageImage& image, const yox::bench::FloorPlan& plan,
          const std::vector<std::unique_ptr<GlyphStrike>>& strikes) {
  using Kind = yox::bench::PlannedOperation::Kind;
  for (const yox::bench::PlannedOperation& op : plan.operations) {
    if (op.kind == Kind::Fill) {
      image.fill(op.x, op.y, op.width, op.height, op.color);
    } else if (op.kind == Kind::Glyphs) {
      GlyphStrike& strike = *strikes[static_cast<std::size_t>(op.face)];
      if (!image.mayInk(strike, op.y)) continue;
      for (const yox::bench::PlannedGlyph& glyph : op.glyphs) {
        image.drawGlyph(strike.mask(glyph.id), glyph.x, op.y, op.color);
      }
    } else {
      platform::LineDraw line;
      line.x1 = op.x;
      line.y1 = op.y;
      line.x2 = op.x2;
      line.y2 = op.y2;
      line.width = static_cast<std::int16_t>(op.lineWidth);
      line.color = op.color;
      image.drawLine(line);
    }
  }
}

std::string readWhole(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) throw std::runtime_error("cannot read " + path);
  std::string text;
  char chunk[1 << 16];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
    text.append(chunk, got);
  }
  const bool whole = std::ferror(in) == 0;
  std::fclose(in);
  if (!whole) throw std::runtime_error("cannot read " + path);
  return text;
}

// Writes the file to a temporary, synced to the disk and renamed: every byte
// on the disk before the name appears, as yoxrender writes a file that it
// replaces.
void writeSynced(const std::string& outPath, const std::function<bool(FileSink&)>& fill) {
  const std::string temporary = outPath + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + temporary);
  FileSink sink(file);
  const bool synced =
      fill(sink) && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  if (std::fclose(file) != 0 || !synced ||
      std::rename(temporary.c_str(), outPath.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + outPath);
  }
}

struct Run {
  std::string plan, out;
  double scale = 1.0;
  std::string startOnlyReference;  // empty: draw and encode the page
};

int run(const Run& what) {
  const yox::bench::FloorPlan plan = yox::bench::readFloorPlan(readWhole(what.plan));
  if (!what.startOnlyReference.empty()) {
    // No image: the page's own size, and nothing to draw into.
    const std::vector<std::unique_ptr<GlyphStrike>> strikes = openFaces(plan, 1.0, 1.0);
    std::vector<bool> setUp(strikes.size());
    for (const yox::bench::PlannedOperation& op : plan.operations) {
      if (op.kind != yox::bench::PlannedOperation::Kind::Glyphs || op.glyphs.empty())
        continue;
      const auto face = static_cast<std::size_t>(op.face);
      if (setUp[face]) continue;
      strikes[face]->mask(op.glyphs.front().id);
      setUp[face] = true;
    }
    const std::string png = readWhole(what.startOnlyReference);
    writeSynced(what.out,
                [&](FileSink& sink) { return sink.write(png.data(), png.size()); });
    return 0;
  }
  const platform::ClientSize page{static_cast<std::int16_t>(plan.width),
                                  static_cast<std::int16_t>(plan.height)};
  PageImage image(page, platform::raster::scaledSize(page, what.scale));
  const std::vector<std::unique_ptr<GlyphStrike>> strikes =
      openFaces(plan, image.scaleX(), image.scaleY());
  writeSynced(what.out, [&](FileSink& sink) {
    return platform::raster::encodePng(
        image, sink, [&](PageImage& band) { draw(band, plan, strikes); });
  });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Run what;
  if (argc == 5 && std::string_view(argv[1]) == "--start-only") {
    what = Run{argv[3], argv[4], 1.0, argv[2]};
  } else if (argc == 3 || argc == 4) {
    what = Run{argv[1], argv[2], argc == 4 ? std::strtod(argv[3], nullptr) : 1.0, {}};
  } else {
    std::cerr << "usage: yox_render_floor PLAN OUT.png [SCALE]\n"
                 "       yox_render_floor --start-only REFERENCE.png PLAN OUT.png\n";
    return 2;
  }
  if (!(what.scale > 0 && what.scale <= 16)) {
    std::cerr << "yox_render_floor: SCALE must be above 0 and at most 16\n";
    return 2;
  }
  try {
    return run(what);
  } catch (const std::exception& error) {
    std::cerr << "yox_render_floor: " << error.what() << "\n";
    return 1;
  }
}
