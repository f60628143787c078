// Writes the table of face_design_table.h: for each of the three faces that
// every name and family stands for, in each style, the file that the font
// files' rule picks on this machine and its font units as FreeType reads
// them here, through the same FaceLibrary as the hosts. The build runs it
// and compiles what it writes (target yox_font_table).
//
// Usage: yox_font_table_maker OUTPUT.cpp
//
// The output is written to a temporary of its own beside it and renamed into
// place, so that a failed run leaves no half-written source for the next
// build.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/fonts/face_library.h"
#include "platform/gdi.h"

namespace {

using platform::FaceDesign;
using platform::FontSlant;
using platform::FontWeight;

// A string as a C++ literal; font paths need no more than these escapes.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

template <typename Values>
void writeArray(std::ostream& out, const Values& values) {
  out << "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out << (i % 16 == 0 ? "\n         " : " ") << values[i]
        << (i + 1 < values.size() ? "," : "");
  }
  out << "}";
}

void writeDesign(std::ostream& out, const FaceDesign& d) {
  out << "{.valid = " << (d.valid ? "true" : "false") << ",\n"
      << "      .unitsPerEm = " << d.unitsPerEm << ",\n"
      << "      .ascent = " << d.ascent << ",\n"
      << "      .descent = " << d.descent << ",\n"
      << "      .underlinePosition = " << d.underlinePosition << ",\n"
      << "      .underlineThickness = " << d.underlineThickness << ",\n"
      << "      .strikeOutSize = " << d.strikeOutSize << ",\n"
      << "      .strikeOutPosition = " << d.strikeOutPosition << ",\n"
      << "      .glyphs = ";
  writeArray(out, d.glyphs);
  out << ",\n      .advances = ";
  writeArray(out, d.advances);
  out << "}";
}

std::string tableSource() {
  std::ostringstream out;
  out << "// Made by yox_font_table_maker from the font files of the machine that\n"
         "// built it; the build makes it again, so edits here are lost.\n"
         "#include \"platform/fonts/face_design_table.h\"\n\n"
         "namespace platform {\n\nnamespace {\n\n"
         "constexpr FaceDesignEntry BUILT_FACE_DESIGNS[] = {\n";
  platform::FaceLibrary library;
  for (const std::uint8_t family : {win16::FF_SWISS, win16::FF_ROMAN, win16::FF_MODERN}) {
    const std::string_view face = platform::faceForFamily(family);
    for (const FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
      for (const FontSlant slant : {FontSlant::Upright, FontSlant::Italic}) {
        const platform::FontFile file =
            platform::fontFileFor(platform::FaceRequest{face, family, weight, slant});
        out << "    {.face = " << literal(face) << ",\n     .weight = FontWeight::"
            << (weight == FontWeight::Bold ? "Bold" : "Regular")
            << ",\n     .slant = FontSlant::"
            << (slant == FontSlant::Italic ? "Italic" : "Upright")
            << ",\n     .file = " << literal(file.path)
            << ",\n     .index = " << file.index << ",\n     .design = ";
        writeDesign(out, library.design(file));
        out << "},\n";
      }
    }
  }
  out << "};\n\n}  // namespace\n\n"
         "std::span<const FaceDesignEntry> builtFaceDesigns() { return "
         "BUILT_FACE_DESIGNS; }\n\n"
         "}  // namespace platform\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: yox_font_table_maker OUTPUT.cpp\n";
    return 2;
  }
  const std::string path = argv[1];
  // A temporary of our own beside the output, so that the rename is atomic.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    std::cerr << "yox_font_table_maker: " << path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  ::close(fd);
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << tableSource();
  out.close();
  if (!out || ::rename(temporary.c_str(), path.c_str()) != 0) {
    std::cerr << "yox_font_table_maker: " << path << ": cannot write the file\n";
    ::unlink(temporary.c_str());
    return 1;
  }
  return 0;
}
