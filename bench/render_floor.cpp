// yox_render_floor: the least a program can do to write the PNG of a page
// that yoxrender writes, with the same libraries. It reads a floor plan (the
// page's fills, glyph runs with their positions and rules, made from the
// drawing trace before any timing), opens the same font files with
// FreeType, draws with cairo with the same font options into an image of
// the same size, and encodes it with the same encoder and settings.
//
//   yox_render_floor PLAN OUT.png [SCALE]
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "floor_plan.h"
#include "platform/byte_sink.h"
#include "platform/raster/png_encoder.h"

namespace {

class FileSink final : public platform::ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool write(const void* bytes, std::size_t count) override {
    return std::fwrite(bytes, 1, count, file_) == count;
  }

 private:
  std::FILE* file_;
};

void setColor(cairo_t* cr, std::uint32_t colorref) {
  cairo_set_source_rgb(cr, (colorref & 0xFF) / 255.0, ((colorref >> 8) & 0xFF) / 255.0,
                       ((colorref >> 16) & 0xFF) / 255.0);
}

std::vector<cairo_scaled_font_t*> openFaces(const yox::bench::FloorPlan& plan) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType failed");
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  std::vector<cairo_scaled_font_t*> fonts;
  for (const yox::bench::PlannedFace& face : plan.faces) {
    FT_Face ft = nullptr;
    if (FT_New_Face(library, face.path.c_str(), face.index, &ft) != 0) {
      throw std::runtime_error("cannot open " + face.path);
    }
    cairo_font_face_t* cairoFace =
        cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_DEFAULT);
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, face.pixelSize, face.pixelSize);
    fonts.push_back(cairo_scaled_font_create(cairoFace, &fontMatrix, &identity, options));
  }
  cairo_font_options_destroy(options);
  return fonts;
}

void draw(cairo_t* cr, const yox::bench::FloorPlan& plan,
          const std::vector<cairo_scaled_font_t*>& fonts) {
  using Kind = yox::bench::PlannedOperation::Kind;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  std::vector<cairo_glyph_t> glyphs;
  for (const yox::bench::PlannedOperation& op : plan.operations) {
    setColor(cr, op.color);
    if (op.kind == Kind::Fill) {
      cairo_rectangle(cr, op.x, op.y, op.width, op.height);
      cairo_fill(cr);
    } else if (op.kind == Kind::Glyphs) {
      glyphs.clear();
      for (const yox::bench::PlannedGlyph& glyph : op.glyphs) {
        glyphs.push_back(cairo_glyph_t{glyph.id, static_cast<double>(glyph.x),
                                       static_cast<double>(op.y)});
      }
      cairo_set_scaled_font(cr, fonts[static_cast<std::size_t>(op.face)]);
      cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    } else {
      const double offset = op.lineWidth % 2 == 1 ? 0.5 : 0.0;
      cairo_set_line_width(cr, op.lineWidth);
      cairo_set_line_cap(cr,
                         op.lineWidth > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
      cairo_move_to(cr, op.x + offset, op.y + offset);
      cairo_line_to(cr, op.x2 + offset, op.y2 + offset);
      cairo_stroke(cr);
    }
  }
}

int run(const std::string& planPath, const std::string& outPath, double scale) {
  std::FILE* in = std::fopen(planPath.c_str(), "rb");
  if (in == nullptr) throw std::runtime_error("cannot read " + planPath);
  std::string text;
  char chunk[1 << 16];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
    text.append(chunk, got);
  }
  const bool readWhole = std::ferror(in) == 0;
  std::fclose(in);
  if (!readWhole) throw std::runtime_error("cannot read " + planPath);
  const yox::bench::FloorPlan plan = yox::bench::readFloorPlan(text);
  const std::vector<cairo_scaled_font_t*> fonts = openFaces(plan);

  const int width = std::max(1, static_cast<int>(std::lround(plan.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(plan.height * scale)));
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(image);
  cairo_scale(cr, static_cast<double>(width) / plan.width,
              static_cast<double>(height) / plan.height);
  draw(cr, plan, fonts);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo failed");

  const std::string temporary = outPath + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + temporary);
  FileSink sink(file);
  const bool encoded = platform::raster::encodePng(image, sink);
  if (std::fclose(file) != 0 || !encoded ||
      std::rename(temporary.c_str(), outPath.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + outPath);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: yox_render_floor PLAN OUT.png [SCALE]\n";
    return 2;
  }
  const double scale = argc == 4 ? std::strtod(argv[3], nullptr) : 1.0;
  if (!(scale > 0 && scale <= 16)) {
    std::cerr << "yox_render_floor: SCALE must be above 0 and at most 16\n";
    return 2;
  }
  try {
    return run(argv[1], argv[2], scale);
  } catch (const std::exception& error) {
    std::cerr << "yox_render_floor: " << error.what() << "\n";
    return 1;
  }
}
