#include "platform/fonts/font_files.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>

#include <array>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {

namespace {

struct KnownFace {
  const char* face;
  // File name stems of the face itself, as the core-fonts package installs
  // them, and of its stand-in; the style's suffix follows.
  const char* ownStem;
  const char* standInStem;
  const char* standInFamily;
};

constexpr std::array<KnownFace, 3> KNOWN_FACES = {{
    {"Arial", "Arial", "LiberationSans-", "Liberation Sans"},
    {"Times New Roman", "Times_New_Roman", "LiberationSerif-", "Liberation Serif"},
    {"Courier New", "Courier_New", "LiberationMono-", "Liberation Mono"},
}};

constexpr const char* OWN_DIR = "/usr/share/fonts/truetype/msttcorefonts/";
// Newer files first: version 2 of the Liberation faces matches the widths
// of the originals more closely.
constexpr std::array<const char*, 2> STAND_IN_DIRS = {
    "/usr/share/fonts/truetype/liberation2/",
    "/usr/share/fonts/truetype/liberation/",
};

std::size_t styleIndex(const FaceRequest& r) {
  return (r.weight == FontWeight::Bold ? 1 : 0) + (r.slant == FontSlant::Italic ? 2 : 0);
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool sameName(std::string_view a, const char* b) {
  const std::string_view bv(b);
  return a.size() == bv.size() && ::strncasecmp(a.data(), b, a.size()) == 0;
}

const KnownFace* knownFace(std::string_view face) {
  for (const KnownFace& k : KNOWN_FACES) {
    if (sameName(face, k.face)) return &k;
  }
  return nullptr;
}

std::string packagedFile(const KnownFace& k, std::size_t style) {
  constexpr std::array<const char*, 4> OWN_SUFFIX = {".ttf", "_Bold.ttf", "_Italic.ttf",
                                                     "_Bold_Italic.ttf"};
  constexpr std::array<const char*, 4> STAND_IN_SUFFIX = {"Regular.ttf", "Bold.ttf",
                                                          "Italic.ttf", "BoldItalic.ttf"};
  std::string own = std::string(OWN_DIR) + k.ownStem + OWN_SUFFIX[style];
  if (isRegularFile(own)) return own;
  for (const char* dir : STAND_IN_DIRS) {
    std::string standIn = std::string(dir) + k.standInStem + STAND_IN_SUFFIX[style];
    if (isRegularFile(standIn)) return standIn;
  }
  return {};
}

// Fontconfig, loaded with its configuration and font list on the first
// question: a process that finds every face where its package put it (every
// yoxrender run on a machine with the faces installed) then never maps the
// library and its own dependencies, which costs more than a thumbnail's
// drawing. Without the library nothing can be asked, as when its
// configuration cannot be loaded. The library stays loaded to the end.
class FontconfigSession {
 public:
  FontconfigSession() {
    library_ = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr || !bind()) return;
    config_ = initLoadConfigAndFonts();
  }
  ~FontconfigSession() {
    if (config_ != nullptr) configDestroy(config_);
  }
  FontconfigSession(const FontconfigSession&) = delete;
  FontconfigSession& operator=(const FontconfigSession&) = delete;
  FcConfig* config() const { return config_; }

  decltype(&FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
  decltype(&FcConfigDestroy) configDestroy = nullptr;
  decltype(&FcPatternCreate) patternCreate = nullptr;
  decltype(&FcPatternDestroy) patternDestroy = nullptr;
  decltype(&FcPatternAddString) patternAddString = nullptr;
  decltype(&FcPatternAddInteger) patternAddInteger = nullptr;
  decltype(&FcPatternGetString) patternGetString = nullptr;
  decltype(&FcPatternGetInteger) patternGetInteger = nullptr;
  decltype(&FcConfigSubstitute) configSubstitute = nullptr;
  decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
  decltype(&FcFontMatch) fontMatch = nullptr;

 private:
  template <typename Function>
  bool find(Function& function, const char* name) {
    function = reinterpret_cast<Function>(::dlsym(library_, name));
    return function != nullptr;
  }
  bool bind() {
    return find(initLoadConfigAndFonts, "FcInitLoadConfigAndFonts") &&
           find(configDestroy, "FcConfigDestroy") &&
           find(patternCreate, "FcPatternCreate") &&
           find(patternDestroy, "FcPatternDestroy") &&
           find(patternAddString, "FcPatternAddString") &&
           find(patternAddInteger, "FcPatternAddInteger") &&
           find(patternGetString, "FcPatternGetString") &&
           find(patternGetInteger, "FcPatternGetInteger") &&
           find(configSubstitute, "FcConfigSubstitute") &&
           find(defaultSubstitute, "FcDefaultSubstitute") &&
           find(fontMatch, "FcFontMatch");
  }

  void* library_ = nullptr;
  FcConfig* config_ = nullptr;
};

// Fontconfig's best match for a family, kept only when the match is of that
// family: its nearest face of another family would measure differently.
FontFile askFontconfig(const std::string& family, const FaceRequest& r) {
  FontFile found;
  static FontconfigSession fc;
  FcConfig* config = fc.config();
  if (config == nullptr) return found;
  FcPattern* pattern = fc.patternCreate();
  if (pattern == nullptr) return found;
  fc.patternAddString(pattern, FC_FAMILY,
                      reinterpret_cast<const FcChar8*>(family.c_str()));
  fc.patternAddInteger(pattern, FC_WEIGHT,
                       r.weight == FontWeight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  fc.patternAddInteger(pattern, FC_SLANT,
                       r.slant == FontSlant::Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fc.configSubstitute(config, pattern, FcMatchPattern);
  fc.defaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.fontMatch(config, pattern, &result);
  if (match != nullptr) {
    FcChar8* matchedFamily = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (fc.patternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
        sameName(reinterpret_cast<const char*>(matchedFamily), family.c_str()) &&
        fc.patternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      fc.patternGetInteger(match, FC_INDEX, 0, &index);
      found.path = reinterpret_cast<const char*>(file);
      found.index = index;
    }
    fc.patternDestroy(match);
  }
  fc.patternDestroy(pattern);
  return found;
}

FontFile resolve(const FaceRequest& r) {
  std::string_view face = r.face;
  const KnownFace* known = knownFace(face);
  if (face.empty()) known = knownFace(faceForFamily(r.pitchAndFamily));
  const std::size_t style = styleIndex(r);
  if (known) {
    if (std::string file = packagedFile(*known, style); !file.empty()) return {file, 0};
    if (FontFile own = askFontconfig(known->face, r); !own.path.empty()) return own;
    return askFontconfig(known->standInFamily, r);
  }
  if (FontFile other = askFontconfig(std::string(face), r); !other.path.empty()) {
    return other;
  }
  // A face that is installed nowhere is drawn by its family's face, as the
  // original platform's font mapper substituted one.
  FaceRequest substitute = r;
  substitute.face = faceForFamily(r.pitchAndFamily);
  return resolve(substitute);
}

}  // namespace

FontFile fontFileFor(const FaceRequest& request) {
  // Answers by lower-case name, pitch and family, and style.
  using Key = std::tuple<std::string, std::uint8_t, std::size_t>;
  static std::mutex mutex;
  static std::map<Key, FontFile> answers;
  std::string name(request.face);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  Key key{std::move(name), request.pitchAndFamily, styleIndex(request)};
  const std::lock_guard lock(mutex);
  if (const auto it = answers.find(key); it != answers.end()) return it->second;
  FontFile file = resolve(request);
  answers.emplace(std::move(key), file);
  return file;
}

}  // namespace platform
