// Converts the program's XPM icon into the PNG that the desktop's icon theme
// installs. The build does this itself, with no image library, so that the
// installed icon is always exactly the window's icon, pixel for pixel and
// palette for palette, and the output bytes do not depend on any tool's version.
//
// Usage: xpm_to_png INPUT.xpm OUTPUT.png
//
// The XPM reader knows what icon files written by hand use: the values line,
// colours given as #RGB, #RRGGBB or #RRRRGGGGBBBB, "None" for transparency and
// a few basic colour names. Anything else is refused with a message, so a
// drawing mistake fails the build instead of installing a wrong icon.

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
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

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    c = table[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void putChunk(std::vector<std::uint8_t>& png, const char* type,
              const std::vector<std::uint8_t>& data) {
  putBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t crcFrom = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  putBigEndian(png, crc32(png, crcFrom));
}

// A zlib stream of stored (uncompressed) blocks: an icon is a few hundred
// bytes, and a stored stream needs no compressor.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - pos, 65535);
    const bool lastBlock = pos + n == raw.size();
    out.push_back(lastBlock ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n & 0xFF));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n & 0xFF));
    out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
               raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(out, (b << 16) | a);
  return out;
}

// A palette PNG with the smallest bit depth that holds every index, so a
// 16-colour icon stays a 16-colour image with four bits per pixel.
std::vector<std::uint8_t> writePng(const IndexedImage& image) {
  int depth = 8;
  for (int d : {1, 2, 4}) {
    if (image.palette.size() <= (std::size_t{1} << d)) {
      depth = d;
      break;
    }
  }
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  const std::size_t rowBytes = (width * static_cast<std::size_t>(depth) + 7) / 8;
  std::vector<std::uint8_t> raw;
  for (std::size_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type None
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t bit = x * static_cast<std::size_t>(depth);
      const int shift = 8 - depth - static_cast<int>(bit % 8);
      row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] |
                                               (image.pixels[y * width + x] << shift));
    }
    raw.insert(raw.end(), row.begin(), row.end());
  }

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBigEndian(header, static_cast<std::uint32_t>(image.width));
  putBigEndian(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {static_cast<std::uint8_t>(depth), 3, 0, 0, 0});
  putChunk(png, "IHDR", header);

  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> alphas;
  std::size_t lastTransparent = 0;
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    const PaletteEntry& e = image.palette[i];
    palette.insert(palette.end(), {e.red, e.green, e.blue});
    alphas.push_back(e.alpha);
    if (e.alpha != 255) lastTransparent = i + 1;
  }
  putChunk(png, "PLTE", palette);
  if (lastTransparent > 0) {
    alphas.resize(lastTransparent);
    putChunk(png, "tRNS", alphas);
  }
  putChunk(png, "IDAT", zlibStored(raw));
  putChunk(png, "IEND", {});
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
