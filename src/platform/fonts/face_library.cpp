#include "platform/fonts/face_library.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cerrno>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "platform/fonts/code_page_1252.h"

namespace platform {

namespace {

FaceDesign readDesign(FT_Face face) {
  FaceDesign d;
  if (face == nullptr || face->units_per_EM == 0) return d;
  d.unitsPerEm = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF &&
      os2->usWinAscent + os2->usWinDescent > 0) {
    d.ascent = os2->usWinAscent;
    d.descent = os2->usWinDescent;
    d.strikeOutSize = os2->yStrikeoutSize;
    d.strikeOutPosition = os2->yStrikeoutPosition;
  } else {
    // Without that table, the horizontal header's.
    d.ascent = face->ascender;
    d.descent = -face->descender;
  }
  if (d.ascent + d.descent <= 0) d.ascent = d.unitsPerEm;
  d.underlinePosition = face->underline_position;
  d.underlineThickness = face->underline_thickness;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  for (int b = 0; b < 256; ++b) {
    const auto ch = windows1252Char(static_cast<std::uint8_t>(b));
    const FT_UInt glyph = ch ? FT_Get_Char_Index(face, *ch) : 0;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    d.glyphs[static_cast<std::size_t>(b)] = glyph;
    d.advances[static_cast<std::size_t>(b)] = static_cast<int>(advance);
  }
  d.valid = true;
  return d;
}

// Whether a font file that FreeType could not open could not be had in
// memory. FreeType maps the file, or failing that reads it into memory of
// its own, and reports neither failure as such: it goes on to look for the
// font in other places and ends with "unknown file format". Mapping the
// file once more tells.
bool cannotBeMapped(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool outOfMemory = false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (base == MAP_FAILED) {
      outOfMemory = errno == ENOMEM;
    } else {
      ::munmap(base, size);
    }
  }
  ::close(fd);
  return outOfMemory;
}

}  // namespace

// Memory that runs out is std::bad_alloc here, as anywhere: a face that
// could not be had for it would measure and draw nothing, and a page without
// its text would pass for the page.
struct FaceLibrary::Files {
  struct File {
    FT_Face face = nullptr;
    FaceDesign design;
  };
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, File> files;

  Files() {
    if (const FT_Error error = FT_Init_FreeType(&library); error != 0) {
      library = nullptr;
      if (FT_ERROR_BASE(error) == FT_Err_Out_Of_Memory) throw std::bad_alloc();
    }
  }
  // Closes every face with the library.
  ~Files() {
    if (library != nullptr) FT_Done_FreeType(library);
  }

  const File& file(const FontFile& file) {
    const auto key = std::make_pair(file.path, file.index);
    if (const auto it = files.find(key); it != files.end()) return it->second;
    File f;
    if (library != nullptr && !file.path.empty()) {
      const FT_Error error = FT_New_Face(library, file.path.c_str(), file.index, &f.face);
      if (error == 0) {
        f.design = readDesign(f.face);
      } else {
        f.face = nullptr;
        if (FT_ERROR_BASE(error) == FT_Err_Out_Of_Memory || cannotBeMapped(file.path)) {
          throw std::bad_alloc();
        }
      }
    }
    return files.emplace(key, f).first->second;
  }
};

FaceLibrary::FaceLibrary() : files_(std::make_unique<Files>()) {}

FaceLibrary::~FaceLibrary() = default;

FaceMetrics FaceLibrary::realise(const FaceKey& key) {
  const FontFile file = fontFileFor(faceRequestOf(key));
  return metricsOf(key, file, files_->file(file).design);
}

const FaceDesign& FaceLibrary::design(const FontFile& file) {
  return files_->file(file).design;
}

FT_FaceRec_* FaceLibrary::face(const FontFile& file) { return files_->file(file).face; }

}  // namespace platform
