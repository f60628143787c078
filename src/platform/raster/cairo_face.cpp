#include "platform/raster/cairo_face.h"

#include <cairo-ft.h>

#include <map>
#include <utility>

namespace platform::raster {

namespace {

// Cairo's font faces and scaled fonts over the host's FreeType faces. They
// are left to the end of the process: cairo may hold them in its caches
// until then, and the host keeps its faces open as long.
class CairoFaces {
 public:
  cairo_scaled_font_t* scaledFont(FT_Face ft, int pixelSize) {
    const auto key = std::make_pair(ft, pixelSize);
    if (const auto it = scaled_.find(key); it != scaled_.end()) return it->second;
    cairo_scaled_font_t* scaled = nullptr;
    if (cairo_font_face_t* face = fontFace(ft)) {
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
  cairo_font_face_t* fontFace(FT_Face ft) {
    if (const auto it = faces_.find(ft); it != faces_.end()) return it->second;
    // Hinted by the font options of each size; the positions are ours.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_DEFAULT);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(face);
      face = nullptr;
    }
    faces_.emplace(ft, face);
    return face;
  }

  std::map<FT_Face, cairo_font_face_t*> faces_;
  std::map<std::pair<FT_Face, int>, cairo_scaled_font_t*> scaled_;
};

}  // namespace

cairo_scaled_font_t* cairoScaledFont(FT_Face face, int pixelSize) {
  static CairoFaces* faces = new CairoFaces();
  return faces->scaledFont(face, pixelSize);
}

}  // namespace platform::raster
