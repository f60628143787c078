// yox_pdf_floor: the least a program can do to write the PDF of the pages
// that `yoxrender --pages all` writes, on the same PDF writer. It reads the
// floor plans of the pages (made from the drawing trace before any timing),
// opens the same font files with FreeType and gives them to cairo, and draws
// each page on one cairo PDF surface: the glyphs of each line's runs of one
// face and colour in one call, at their planned positions, the fills that
// are not the window's background, and the rules. It leaves out what
// yoxrender adds on top of that: the text of every glyph, the tagged
// structure and the metadata. The file is written to a temporary, synced to
// the disk and renamed, as yoxrender writes its file.
//
//   yox_pdf_floor PLANS OUT.pdf     (PLANS: one plan per page, in turn)
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "floor_plan.h"

namespace {

using yox::bench::FloorPlan;
using yox::bench::PlannedFace;
using yox::bench::PlannedOperation;

cairo_status_t writeToFile(void* file, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(file)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

void setColor(cairo_t* cr, std::uint32_t colorref) {
  cairo_set_source_rgb(cr, (colorref & 0xFF) / 255.0, ((colorref >> 8) & 0xFF) / 255.0,
                       ((colorref >> 16) & 0xFF) / 255.0);
}

// cairo's faces, one per font file and face index, kept for the whole run.
class Faces {
 public:
  Faces() {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType failed");
  }
  cairo_font_face_t* of(const PlannedFace& planned) {
    const auto key = std::pair{planned.path, planned.index};
    if (const auto it = faces_.find(key); it != faces_.end()) return it->second;
    FT_Face ft = nullptr;
    if (FT_New_Face(library_, planned.path.c_str(), planned.index, &ft) != 0) {
      throw std::runtime_error("cannot open " + planned.path);
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_DEFAULT);
    faces_.emplace(key, face);
    return face;
  }

 private:
  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, cairo_font_face_t*> faces_;
};

void drawPage(cairo_t* cr, const FloorPlan& plan, Faces& faces) {
  std::vector<cairo_glyph_t> glyphs;
  // The runs of one face, colour and baseline that follow one another go
  // to cairo as one.
  std::tuple<int, std::uint32_t, int> pending{-1, 0, 0};
  const auto flush = [&] {
    if (glyphs.empty()) return;
    const auto [face, color, baseline] = pending;
    const PlannedFace& planned = plan.faces[static_cast<std::size_t>(face)];
    cairo_set_font_face(cr, faces.of(planned));
    cairo_set_font_size(cr, planned.pixelSize);
    setColor(cr, color);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    glyphs.clear();
  };
  for (const PlannedOperation& op : plan.operations) {
    if (op.kind == PlannedOperation::Kind::Glyphs) {
      const std::tuple<int, std::uint32_t, int> run{op.face, op.color, op.y};
      if (run != pending) flush();
      pending = run;
      for (const auto& glyph : op.glyphs) {
        glyphs.push_back(
            {glyph.id, static_cast<double>(glyph.x), static_cast<double>(op.y)});
      }
      continue;
    }
    if (op.kind == PlannedOperation::Kind::Fill &&
        op.color == yox::bench::kWindowBackground)
      continue;
    flush();
    pending = {-1, 0, 0};
    setColor(cr, op.color);
    if (op.kind == PlannedOperation::Kind::Fill) {
      cairo_rectangle(cr, op.x, op.y, op.width, op.height);
      cairo_fill(cr);
    } else {
      cairo_set_line_width(cr, op.lineWidth);
      cairo_move_to(cr, op.x, op.y);
      cairo_line_to(cr, op.x2, op.y2);
      cairo_stroke(cr);
    }
  }
  flush();
  cairo_show_page(cr);
}

int run(const std::string& plansPath, const std::string& outPath) {
  std::ifstream in(plansPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) throw std::runtime_error("cannot read " + plansPath);
  const std::vector<FloorPlan> plans = yox::bench::readFloorPlans(text.str());

  const std::string temporary = outPath + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + temporary);
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      &writeToFile, file, plans.front().width, plans.front().height);
  cairo_t* cr = cairo_create(surface);
  Faces faces;
  for (const FloorPlan& plan : plans) drawPage(cr, plan, faces);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  const bool synced = written && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  if (std::fclose(file) != 0 || !synced ||
      std::rename(temporary.c_str(), outPath.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + outPath);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: yox_pdf_floor PLANS OUT.pdf\n";
    return 2;
  }
  try {
    return run(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "yox_pdf_floor: " << error.what() << "\n";
    return 1;
  }
}
