#include "platform/raster/glyph_strike.h"

#include FT_OUTLINE_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <new>

namespace platform::raster {

namespace {

// FreeType sizes an em of less than a pixel as a whole pixel: such ems are
// made a pixel and the rest of their scale is a transformation.
constexpr double MIN_EM = 1.0;

// Memory that runs out is std::bad_alloc, as it is for the page's own
// lists: a glyph left out for want of it would leave a page that passes for
// the page without its text. Any other failure leaves the glyph empty.
FT_Error unlessOutOfMemory(FT_Error error) {
  if (FT_ERROR_BASE(error) == FT_Err_Out_Of_Memory) throw std::bad_alloc();
  return error;
}

// The outline's coverage on the whole pixels that its box touches, the box
// rounded outward, as the desktop host's engine rasterises outlines.
bool renderOutline(FT_GlyphSlot slot, GlyphMask& mask) {
  FT_Outline& outline = slot->outline;
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  box.xMin &= -64;
  box.yMin &= -64;
  box.xMax = (box.xMax + 63) & -64;
  box.yMax = (box.yMax + 63) & -64;
  const FT_Pos width = (box.xMax - box.xMin) >> 6;
  const FT_Pos rows = (box.yMax - box.yMin) >> 6;
  if (width <= 0 || rows <= 0) return true;
  // A glyph larger than any page is a font's fault; it draws nothing.
  if (width > 32767 || rows > 32767) return false;
  mask.coverage.assign(static_cast<std::size_t>(width * rows), 0);
  FT_Bitmap bitmap{};
  bitmap.width = static_cast<unsigned>(width);
  bitmap.rows = static_cast<unsigned>(rows);
  bitmap.pitch = static_cast<int>(width);
  bitmap.buffer = mask.coverage.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Outline_Translate(&outline, -box.xMin, -box.yMin);
  if (unlessOutOfMemory(FT_Outline_Get_Bitmap(slot->library, &outline, &bitmap)) != 0) {
    return false;
  }
  mask.left = static_cast<int>(box.xMin >> 6);
  mask.top = static_cast<int>(box.yMax >> 6);
  mask.width = static_cast<int>(width);
  mask.rows = static_cast<int>(rows);
  return true;
}

// A face's own bitmap (a face without outlines), grey or one bit per pixel.
bool copyBitmap(FT_GlyphSlot slot, GlyphMask& mask) {
  const FT_Bitmap& b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO)
    return false;
  mask.width = static_cast<int>(b.width);
  mask.rows = static_cast<int>(b.rows);
  mask.left = slot->bitmap_left;
  mask.top = slot->bitmap_top;
  mask.coverage.assign(static_cast<std::size_t>(mask.width) * mask.rows, 0);
  const unsigned maxGrey = b.num_grays > 1 ? b.num_grays - 1u : 1u;
  for (int r = 0; r < mask.rows; ++r) {
    const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch;
    for (int c = 0; c < mask.width; ++c) {
      unsigned value = 0;
      if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
        value = (row[c >> 3] >> (7 - (c & 7))) & 1u ? 255u : 0u;
      } else {
        value = std::min(255u, row[c] * 255u / maxGrey);
      }
      mask.coverage[static_cast<std::size_t>(r) * mask.width + c] =
          static_cast<std::uint8_t>(value);
    }
  }
  return true;
}

}  // namespace

GlyphStrike::GlyphStrike(FT_Face face, int pixelSize, double scaleX, double scaleY)
    : face_(face) {
  if (face_ == nullptr) return;
  glyphCount_ = static_cast<std::size_t>(std::max<FT_Long>(face_->num_glyphs, 0));
  places_.reset(
      static_cast<std::uint32_t*>(std::calloc(glyphCount_, sizeof(std::uint32_t))));
  if (!places_ && glyphCount_ > 0) throw std::bad_alloc();
  if (unlessOutOfMemory(FT_New_Size(face_, &size_)) != 0) {
    size_ = nullptr;
    return;
  }
  const double emX = pixelSize * scaleX, emY = pixelSize * scaleY;
  const double charX = std::max(emX, MIN_EM), charY = std::max(emY, MIN_EM);
  if (emX < MIN_EM || emY < MIN_EM) {
    shape_ = FT_Matrix{static_cast<FT_Fixed>(std::lround(emX / charX * 65536.0)), 0, 0,
                       static_cast<FT_Fixed>(std::lround(emY / charY * 65536.0))};
    shaped_ = true;
  }
  FT_Error error = FT_Activate_Size(size_);
  if (error == 0) {
    error = FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(charX * 64.0 + 0.5),
                             static_cast<FT_F26Dot6>(charY * 64.0 + 0.5), 0, 0);
  }
  if (error != 0) {
    FT_Done_Size(size_);
    size_ = nullptr;
    unlessOutOfMemory(error);
  }
}

GlyphStrike::~GlyphStrike() {
  if (size_ != nullptr) FT_Done_Size(size_);
}

const GlyphMask& GlyphStrike::mask(std::uint32_t glyph) {
  if (glyph >= glyphCount_) return none_;
  if (places_[glyph] != 0) return masks_[places_[glyph] - 1];
  GlyphMask& mask = masks_.emplace_back();
  places_[glyph] = static_cast<std::uint32_t>(masks_.size());
  if (size_ == nullptr || FT_Activate_Size(size_) != 0) return mask;
  FT_Set_Transform(face_, shaped_ ? &shape_ : nullptr, nullptr);
  const FT_Error error =
      FT_Load_Glyph(face_, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP);
  if (shaped_) FT_Set_Transform(face_, nullptr, nullptr);
  if (unlessOutOfMemory(error) != 0) return mask;
  FT_GlyphSlot slot = face_->glyph;
  const bool drawn = slot->format == FT_GLYPH_FORMAT_OUTLINE ? renderOutline(slot, mask)
                                                             : copyBitmap(slot, mask);
  if (!drawn) {
    mask = GlyphMask{};
  } else if (mask.width > 0 && mask.rows > 0) {
    inkAbove_ = std::max(inkAbove_, mask.top);
    inkBelow_ = std::max(inkBelow_, mask.rows - mask.top);
  }
  return mask;
}

GlyphStrike& GlyphStrikes::strike(FT_Face face, int pixelSize, double scaleX,
                                  double scaleY) {
  std::unique_ptr<GlyphStrike>& strike = strikes_[{face, pixelSize, scaleX, scaleY}];
  if (!strike) strike = std::make_unique<GlyphStrike>(face, pixelSize, scaleX, scaleY);
  return *strike;
}

}  // namespace platform::raster
