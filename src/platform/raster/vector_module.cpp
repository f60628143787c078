// Loading the vector writers' module: the file that the build and the
// installation put at the same place relative to the program, found from
// the program's own file, as the dynamic linker finds $ORIGIN.
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/fonts/code_page_1252.h"
#include "platform/raster/page_writers.h"

namespace platform::raster {

namespace {

using Entry = decltype(&yox_vector_page_writer);

class UnavailableWriter final : public PageWriter {
 public:
  explicit UnavailableWriter(ModuleFailure failure) : failure_(std::move(failure)) {}
  bool addPage(HostWindow) override { return false; }
  bool finish() override { return false; }
  bool outOfMemory() const override { return false; }
  std::optional<ModuleFailure> unavailable() const override { return failure_; }

 private:
  ModuleFailure failure_;
};

// The program's own file: the kernel's link to it, or where there is no
// /proc, the name it was started by with its links resolved.
std::string programPath() {
  char program[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof program) {
    return std::string(program, static_cast<std::size_t>(length));
  }
  const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (started != nullptr && ::realpath(started, program) != nullptr) return program;
  return {};
}

std::string modulePath() {
  std::string path = programPath();
  if (path.empty()) return {};
  path.erase(path.rfind('/') + 1);
  return path + YOX_VECTOR_MODULE_FROM_PROGRAM;
}

// The dynamic linker's text, "FILE: WHAT", taken apart: FILE is the module
// or a library that it needs, and the module's own name may hold ": ".
ModuleFailure linkerFailure(const std::string& module, const std::string& text) {
  if (text.starts_with(module + ": ")) {
    return {module, module, text.substr(module.size() + 2)};
  }
  const std::size_t colon = text.find(": ");
  if (colon == std::string::npos) return {module, {}, text};
  return {module, text.substr(0, colon), text.substr(colon + 2)};
}

// The entry, or null with the failure; the module stays loaded for the
// process, since its writers and cairo's caches live until its end.
std::pair<Entry, ModuleFailure> loadEntry() {
  const std::string path = modulePath();
  if (path.empty()) return {nullptr, {{}, {}, "cannot find the program's own file"}};
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* text = ::dlerror();
    return {nullptr, linkerFailure(path, text != nullptr ? text : "not loaded")};
  }
  auto* entry = reinterpret_cast<Entry>(::dlsym(module, "yox_vector_page_writer"));
  if (entry == nullptr) return {nullptr, {path, path, "no writer in the module"}};
  return {entry, {}};
}

// Whether the bytes are UTF-8 as cairo takes it: no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
bool isUtf8(const std::string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    char32_t c = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0x80) {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// A title in UTF-8, which cairo insists on (any other string puts the whole
// surface in error): a name that is not UTF-8 is read as the viewer reads
// its bytes.
std::string utf8Title(const std::string& name) {
  if (isUtf8(name)) return name;
  std::string title;
  for (const char c : name) appendUtf8(title, static_cast<std::uint8_t>(c));
  return title;
}

}  // namespace

std::unique_ptr<PageWriter> makeVectorWriter(PageFormat format, ByteSink& sink,
                                             PageLookup pages, const PdfInfo& pdf) {
  static const std::pair<Entry, ModuleFailure> loaded = loadEntry();
  if (loaded.first == nullptr) return std::make_unique<UnavailableWriter>(loaded.second);
  const PdfInfo info{pdf.creator, utf8Title(pdf.title)};
  return std::unique_ptr<PageWriter>(loaded.first(format, &sink, &pages, &info));
}

}  // namespace platform::raster
