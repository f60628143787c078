#include "platform/raster/cairo_face.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace platform::raster {

namespace {

// The FreeType faces of the font files, opened once each and kept for the
// process, with the scaled fonts made over them: cairo's font faces refer to
// them for as long as any scaled font lives, and a page needs a handful.
class FaceFiles {
 public:
  FaceFiles() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  FaceFiles(const FaceFiles&) = delete;
  FaceFiles& operator=(const FaceFiles&) = delete;
  // Left to the end of the process: cairo may hold the faces in its caches
  // until then.
  ~FaceFiles() = default;

  cairo_scaled_font_t* scaledFont(const FontFile& file, int pixelSize) {
    const auto key = std::make_tuple(file.path, file.index, pixelSize);
    if (const auto it = scaled_.find(key); it != scaled_.end()) return it->second;
    cairo_scaled_font_t* scaled = nullptr;
    if (cairo_font_face_t* face = fontFace(file)) {
      cairo_matrix_t fontMatrix;
      cairo_matrix_init_scale(&fontMatrix, pixelSize, pixelSize);
      cairo_matrix_t identity;
      cairo_matrix_init_identity(&identity);
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
      // Vertical hinting only, as the desktop host's engine hints by
      // default: stems and baselines on whole pixels, advances untouched.
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      scaled = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
      cairo_font_options_destroy(options);
      if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled);
        scaled = nullptr;
      }
    }
    scaled_.emplace(key, scaled);
    return scaled;
  }

 private:
  cairo_font_face_t* fontFace(const FontFile& file) {
    const auto key = std::make_pair(file.path, file.index);
    if (const auto it = faces_.find(key); it != faces_.end()) return it->second;
    cairo_font_face_t* face = nullptr;
    FT_Face ft = nullptr;
    if (library_ != nullptr &&
        FT_New_Face(library_, file.path.c_str(), file.index, &ft) == 0) {
      // Hinted by the font options of each size; the positions are ours.
      face = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_DEFAULT);
      if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        FT_Done_Face(ft);
        face = nullptr;
      }
    }
    faces_.emplace(key, face);
    return face;
  }

  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, cairo_font_face_t*> faces_;
  std::map<std::tuple<std::string, int, int>, cairo_scaled_font_t*> scaled_;
};

FaceFiles& faceFiles() {
  static FaceFiles* files = new FaceFiles();
  return *files;
}

}  // namespace

cairo_scaled_font_t* cairoScaledFont(const FontFile& file, int pixelSize) {
  return faceFiles().scaledFont(file, pixelSize);
}

}  // namespace platform::raster
