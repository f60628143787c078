// Converts the program's XPM icon into the PNG that the desktop's icon theme
// installs. The build does this itself, so that the installed icon is always
// exactly the window's icon, pixel for pixel and palette for palette.
//
// Usage: xpm_to_png INPUT.xpm OUTPUT.png
//
// The XPM reader knows what icon files written by hand use: the values line,
// colours given as #RGB, #RRGGBB or #RRRRGGGGBBBB, "None" for transparency and
// a few basic colour names. Anything else is refused with a message, so a
// drawing mistake fails the build instead of installing a wrong icon.

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct PaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
};

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<PaletteEntry> palette;
  std::vector<std::uint8_t> pixels;  // one palette index per pixel, row by row
};

class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The C string literals of the file in order; an XPM is a C array of them,
// and comments may hold quotes, so comments are skipped.
std::vector<std::string> stringLiterals(const std::string& source) {
  std::vector<std::string> literals;
  std::size_t i = 0;
  while (i < source.size()) {
    if (source.compare(i, 2, "/*") == 0) {
      const std::size_t close = source.find("*/", i + 2);
      if (close == std::string::npos) throw ConversionError("unterminated comment");
      i = close + 2;
    } else if (source[i] == '"') {
      std::string literal;
      ++i;
      while (i < source.size() && source[i] != '"') {
        if (source[i] == '\\' && i + 1 < source.size()) ++i;
        literal += source[i++];
      }
      if (i >= source.size()) throw ConversionError("unterminated string");
      ++i;
      literals.push_back(literal);
    } else {
      ++i;
    }
  }
  return literals;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw ConversionError(std::string("bad hexadecimal digit '") + c + "'");
}

// One colour channel from its hexadecimal digits, scaled to 8 bits the way X
// does: #F means #FF, #FFFF is cut to its high byte.
std::uint8_t channel(const std::string& digits) {
  int value = 0;
  for (char c : digits) value = value * 16 + hexValue(c);
  switch (digits.size()) {
    case 1:
      return static_cast<std::uint8_t>(value * 17);
    case 2:
      return static_cast<std::uint8_t>(value);
    default:
      return static_cast<std::uint8_t>(value >> (4 * (digits.size() - 2)));
  }
}

PaletteEntry parseColour(const std::string& text) {
  std::string lower;
  for (char c : text) {
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (lower == "none") return PaletteEntry{0, 0, 0, 0};
  if (!lower.empty() && lower[0] == '#') {
    const std::string digits = lower.substr(1);
    if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12) {
      throw ConversionError("bad colour '" + text + "'");
    }
    const std::size_t n = digits.size() / 3;
    return PaletteEntry{channel(digits.substr(0, n)), channel(digits.substr(n, n)),
                        channel(digits.substr(2 * n, n)), 255};
  }
  static const std::map<std::string, PaletteEntry> named = {
      {"black", {0, 0, 0, 255}},      {"white", {255, 255, 255, 255}},
      {"red", {255, 0, 0, 255}},      {"green", {0, 255, 0, 255}},
      {"blue", {0, 0, 255, 255}},     {"yellow", {255, 255, 0, 255}},
      {"cyan", {0, 255, 255, 255}},   {"magenta", {255, 0, 255, 255}},
      {"gray", {190, 190, 190, 255}}, {"grey", {190, 190, 190, 255}},
  };
  const auto found = named.find(lower);
  if (found == named.end()) throw ConversionError("unknown colour name '" + text + "'");
  return found->second;
}

// The colour of a colour line: the value after the "c" key, which may be
// several words long, up to the next key.
std::string colourValue(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> tokens{std::istream_iterator<std::string>(words),
                                  std::istream_iterator<std::string>()};
  auto isKey = [](const std::string& t) {
    return t == "c" || t == "m" || t == "g" || t == "g4" || t == "s";
  };
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k] != "c") continue;
    std::string value;
    for (std::size_t v = k + 1; v < tokens.size() && !isKey(tokens[v]); ++v) {
      value += (value.empty() ? "" : " ") + tokens[v];
    }
    if (!value.empty()) return value;
  }
  throw ConversionError("colour line without a colour: '" + line + "'");
}

IndexedImage readXpm(const std::string& source) {
  const std::vector<std::string> lines = stringLiterals(source);
  if (lines.empty()) throw ConversionError("no XPM values line");
  std::istringstream values(lines[0]);
  int colours = 0;
  int charsPerPixel = 0;
  IndexedImage image;
  if (!(values >> image.width >> image.height >> colours >> charsPerPixel) ||
      image.width <= 0 || image.height <= 0 || colours <= 0 || colours > 256 ||
      charsPerPixel <= 0) {
    throw ConversionError("bad XPM values line '" + lines[0] + "'");
  }
  const auto cpp = static_cast<std::size_t>(charsPerPixel);
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  if (lines.size() != 1 + static_cast<std::size_t>(colours) + height) {
    throw ConversionError("XPM has " + std::to_string(lines.size()) +
                          " strings, its values line asks for " +
                          std::to_string(1 + colours + image.height));
  }

  std::map<std::string, std::uint8_t> indexOf;
  for (int c = 0; c < colours; ++c) {
    const std::string& line = lines[1 + static_cast<std::size_t>(c)];
    if (line.size() <= cpp) throw ConversionError("short colour line '" + line + "'");
    const std::string key = line.substr(0, cpp);
    if (indexOf.count(key) != 0) throw ConversionError("colour '" + key + "' twice");
    indexOf[key] = static_cast<std::uint8_t>(c);
    image.palette.push_back(parseColour(colourValue(line.substr(cpp))));
  }

  for (std::size_t y = 0; y < height; ++y) {
    const std::string& row = lines[1 + static_cast<std::size_t>(colours) + y];
    if (row.size() != width * cpp) {
      throw ConversionError("row " + std::to_string(y) + " has " +
                            std::to_string(row.size()) + " characters");
    }
    for (std::size_t x = 0; x < width; ++x) {
      const auto found = indexOf.find(row.substr(x * cpp, cpp));
      if (found == indexOf.end()) {
        throw ConversionError("row " + std::to_string(y) + " uses an undefined colour");
      }
      image.pixels.push_back(found->second);
    }
  }
  return image;
}

// A palette PNG with the smallest bit depth that holds every index, so a
// 16-colour icon stays a 16-colour image with four bits per pixel.
std::vector<std::uint8_t> writePng(const IndexedImage& image) {
  std::uint8_t depth = 8;
  for (const std::uint8_t d : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{4}}) {
    if (image.palette.size() <= (std::size_t{1} << d)) {
      depth = d;
      break;
    }
  }
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  const std::size_t rowBytes = (width * depth + 7) / 8;
  std::vector<std::uint8_t> packed(rowBytes * height, 0);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t bit = x * depth;
      const int shift = 8 - depth - static_cast<int>(bit % 8);
      std::uint8_t& byte = packed[y * rowBytes + bit / 8];
      byte = static_cast<std::uint8_t>(byte | (image.pixels[y * width + x] << shift));
    }
  }

  const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                           spng_ctx_free);
  if (!ctx) throw ConversionError("no memory for the encoder");
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(image.width);
  header.height = static_cast<std::uint32_t>(image.height);
  header.bit_depth = depth;
  header.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_set_ihdr(ctx.get(), &header);

  spng_plte palette{};
  spng_trns alphas{};
  palette.n_entries = static_cast<std::uint32_t>(image.palette.size());
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    const PaletteEntry& e = image.palette[i];
    palette.entries[i] = spng_plte_entry{e.red, e.green, e.blue, 255};
    alphas.type3_alpha[i] = e.alpha;
    // Entries after the last transparent one are opaque without being listed.
    if (e.alpha != 255) alphas.n_type3_entries = static_cast<std::uint32_t>(i + 1);
  }
  spng_set_plte(ctx.get(), &palette);
  if (alphas.n_type3_entries > 0) spng_set_trns(ctx.get(), &alphas);

  const int error = spng_encode_image(ctx.get(), packed.data(), packed.size(),
                                      SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (error != 0)
    throw ConversionError(std::string("cannot encode: ") + spng_strerror(error));
  std::size_t size = 0;
  int bufferError = 0;
  void* bytes = spng_get_png_buffer(ctx.get(), &size, &bufferError);
  if (bytes == nullptr)
    throw ConversionError("cannot encode: " + std::string(spng_strerror(bufferError)));
  const std::vector<std::uint8_t> png(static_cast<std::uint8_t*>(bytes),
                                      static_cast<std::uint8_t*>(bytes) + size);
  std::free(bytes);
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: xpm_to_png INPUT.xpm OUTPUT.png\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw ConversionError("cannot read the file");
    const std::string source{std::istreambuf_iterator<char>(in),
                             std::istreambuf_iterator<char>()};
    const std::vector<std::uint8_t> png = writePng(readXpm(source));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()),
              static_cast<std::streamsize>(png.size()));
    if (!out) {
      std::cerr << "xpm_to_png: " << argv[2] << ": cannot write the file\n";
      return 1;
    }
  } catch (const ConversionError& e) {
    std::cerr << "xpm_to_png: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
