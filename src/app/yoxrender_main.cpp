// yoxrender: runs the viewer's own start-up, load, scroll and paint on a host
// without a display, makes exactly one paint, and writes what it drew as a
// drawing trace, or as a PNG, PDF or SVG page, or a thumbnail.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/memory_reserve.h"
#include "app/output_file.h"
#include "app/output_names.h"
#include "app/page_name_pattern.h"
#include "app/program_identity.h"
#include "app/quoted_name.h"
#include "app/sink_stream.h"
#include "platform/byte_sink.h"
#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "platform/messages.h"
#include "platform/raster/raster_host.h"
#include "platform/user.h"
#include "render/page_renderer.h"
#include "render/text_style.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "shell/one_page.h"
#include "support/runtime_error.h"

namespace {

constexpr int STATUS_FAILED = 1;
constexpr int STATUS_BAD_OPTIONS = 2;

constexpr std::string_view USAGE =
    "usage: yoxrender [--size WxH] [--scroll N] [--metrics fixed|fonts]\n"
    "                 [--trace FILE|-] [-o OUT|-] [--format png|pdf|svg]\n"
    "                 [--scale F] [--thumbnail SIZE] [--pages all] [--] DOCUMENT\n"
    "       yoxrender --help | -h | --version\n"
    "\n"
    "Lays out the first page of a YOX document as the viewer paints it, without\n"
    "a display, and writes what was drawn.\n"
    "\n"
    "  --size WxH           client area in pixels (default 640x480)\n"
    "  --scroll N           scroll position, in lines, set after the load\n"
    "  --metrics fixed      fixed text metrics: a font of cell height h measures\n"
    "                       n bytes as n * (h / 2) pixels wide\n"
    "  --metrics fonts      the real fonts, drawn off screen (default)\n"
    "  --trace FILE|-       write the drawing trace of the paint (- for stdout)\n"
    "  -o OUT|-             write the page to OUT (- for stdout); the extension\n"
    "                       picks the format unless --format does: .png image,\n"
    "                       .pdf document (text stays text, faces embedded, 96\n"
    "                       pixels per inch), .svg drawing (needs fonts)\n"
    "  --format FORMAT      png, pdf or svg, whatever OUT is called: so that a\n"
    "                       FIFO, a device or - can take the page\n"
    "  --scale F            draw the same layout at F device pixels per pixel,\n"
    "                       from 0.01 to 16 (default 1; needs -o)\n"
    "  --thumbnail SIZE     draw the first page at the scale that makes its longer\n"
    "                       side SIZE pixels (needs -o, implies --metrics fonts;\n"
    "                       no --scroll)\n"
    "  --pages all          write the whole document, page by page as a reader\n"
    "                       scrolls it: into one PDF, or into PNG or SVG files\n"
    "                       named by a pattern with one number, as page-%03d.png\n"
    "  --                   what follows is DOCUMENT, even when it starts with -\n"
    "  -h, --help           show this text\n"
    "  --version            show the version\n"
    "\n"
    "The exit status is the viewer's: 0, or the run-time error number modulo 256;\n"
    "1 when an output cannot be written, its image would be too large, or memory\n"
    "runs out;\n"
    "2 for bad options, an empty DOCUMENT name, an output that is DOCUMENT, or\n"
    "two outputs that are one file.\n";

enum class Metrics : std::uint8_t { Fixed, Fonts };

struct RenderOptions {
  platform::ClientSize size{640, 480};
  std::optional<std::int16_t> scroll;
  Metrics metrics = Metrics::Fonts;
  bool metricsGiven = false;
  std::optional<std::string> tracePath;
  std::optional<std::string> outputPath;
  std::optional<platform::raster::PageFormat> formatGiven;
  platform::raster::PageFormat format = platform::raster::PageFormat::Png;
  std::optional<double> scale;
  std::optional<int> thumbnail;
  bool allPages = false;
  std::optional<yox::PageNamePattern> pageNames;
  std::string document;
};

struct HelpRequest {};
struct VersionRequest {};
struct UsageError {
  std::string message;
};
using ParseResult = std::variant<RenderOptions, HelpRequest, VersionRequest, UsageError>;

template <typename Integer>
std::optional<Integer> parseInteger(std::string_view text) {
  Integer value{};
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A width or height of the client area: at least 1, at most the largest
// signed 16-bit coordinate.
std::optional<std::int16_t> parseExtent(std::string_view text) {
  const auto value = parseInteger<std::int16_t>(text);
  if (!value || *value < 1) return std::nullopt;
  return value;
}

// A format by its name, "png", "pdf" or "svg", in any case.
std::optional<platform::raster::PageFormat> formatNamed(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == "png") return platform::raster::PageFormat::Png;
  if (lower == "pdf") return platform::raster::PageFormat::Pdf;
  if (lower == "svg") return platform::raster::PageFormat::Svg;
  return std::nullopt;
}

// The format of an output file, by its extension.
std::optional<platform::raster::PageFormat> formatOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::nullopt;
  }
  return formatNamed(path.substr(dot + 1));
}

// A scale: a plain decimal number from 0.01 to 16.
std::optional<double> parseScale(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!(value >= 0.01 && value <= 16.0)) return std::nullopt;
  return value;
}

std::optional<platform::ClientSize> parseSize(std::string_view text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = parseExtent(text.substr(0, x));
  const auto height = parseExtent(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return platform::ClientSize{*width, *height};
}

ParseResult parseOptions(int argc, char** argv) {
  RenderOptions options;
  std::optional<std::string> document;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg.empty() || arg == "-" || arg[0] != '-') {
      if (document) return UsageError{"only one DOCUMENT may be given"};
      document = std::string(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") return HelpRequest{};
    if (arg == "--version") return VersionRequest{};

    const bool takesValue = arg == "--size" || arg == "--scroll" || arg == "--metrics" ||
                            arg == "--trace" || arg == "-o" || arg == "--format" ||
                            arg == "--thumbnail" || arg == "--scale" || arg == "--pages";
    if (!takesValue) return UsageError{"unknown option " + yox::app::quotedName(arg)};
    if (i + 1 >= argc) return UsageError{std::string(arg) + " needs a value"};
    const std::string_view value = argv[++i];

    if (arg == "--size") {
      const auto size = parseSize(value);
      if (!size) return UsageError{"--size needs WxH, each from 1 to 32767"};
      options.size = *size;
    } else if (arg == "--scroll") {
      const auto scroll = parseInteger<std::int16_t>(value);
      if (!scroll) return UsageError{"--scroll needs a number from -32768 to 32767"};
      options.scroll = *scroll;
    } else if (arg == "--metrics") {
      if (value == "fixed") {
        options.metrics = Metrics::Fixed;
      } else if (value == "fonts") {
        options.metrics = Metrics::Fonts;
      } else {
        return UsageError{"--metrics needs fixed or fonts"};
      }
      options.metricsGiven = true;
    } else if (arg == "--trace") {
      options.tracePath = std::string(value);
    } else if (arg == "-o") {
      options.outputPath = std::string(value);
    } else if (arg == "--format") {
      options.formatGiven = formatNamed(value);
      if (!options.formatGiven) return UsageError{"--format needs png, pdf or svg"};
    } else if (arg == "--pages") {
      if (value != "all") return UsageError{"--pages needs all"};
      options.allPages = true;
    } else if (arg == "--scale") {
      const auto scale = parseScale(value);
      if (!scale) return UsageError{"--scale needs a number from 0.01 to 16"};
      options.scale = *scale;
    } else {
      const auto thumbnail = parseInteger<int>(value);
      if (!thumbnail || *thumbnail < 1 || *thumbnail > 32767) {
        return UsageError{"--thumbnail needs a size from 1 to 32767"};
      }
      options.thumbnail = *thumbnail;
    }
  }

  if (!document) return UsageError{"no DOCUMENT given"};
  if (document->empty()) return UsageError{"the DOCUMENT name is empty"};
  options.document = *document;
  if (options.outputPath) {
    const auto format =
        options.formatGiven ? options.formatGiven : formatOf(*options.outputPath);
    if (!format) {
      return UsageError{
          "-o needs a name ending in .png, .pdf or .svg, or --format png, pdf "
          "or svg"};
    }
    options.format = *format;
  } else if (options.formatGiven) {
    return UsageError{"--format needs -o OUT"};
  }
  // Writing the output would destroy the document before it is read.
  for (const auto& [option, output] :
       {std::pair{"--trace", &options.tracePath}, std::pair{"-o", &options.outputPath}}) {
    if (*output && yox::app::isSameFile(**output, *document)) {
      return UsageError{std::string(option) + " " + yox::app::quotedName(**output) +
                        " is the DOCUMENT itself"};
    }
  }
  if (options.thumbnail) {
    if (!options.outputPath) return UsageError{"--thumbnail needs -o OUT"};
    if (options.scroll) {
      return UsageError{"--thumbnail draws the first page: no --scroll"};
    }
    if (options.scale) return UsageError{"--thumbnail and --scale exclude each other"};
    if (options.metricsGiven && options.metrics == Metrics::Fixed) {
      return UsageError{"--thumbnail needs --metrics fonts"};
    }
    options.metrics = Metrics::Fonts;
  }
  if (options.outputPath && options.metrics == Metrics::Fixed) {
    return UsageError{"-o needs --metrics fonts: fixed metrics draw no pixels"};
  }
  if (options.scale && !options.outputPath) return UsageError{"--scale needs -o OUT"};
  if (options.allPages) {
    if (!options.outputPath) return UsageError{"--pages all needs -o OUT"};
    if (options.scroll || options.thumbnail) {
      return UsageError{"--pages all starts at the top: no --scroll or --thumbnail"};
    }
    if (options.format != platform::raster::PageFormat::Pdf) {
      options.pageNames = yox::PageNamePattern::parse(*options.outputPath);
      if (!options.pageNames) {
        return UsageError{
            "--pages all writes PNG and SVG pages to names with one %d, "
            "such as page-%03d.png"};
      }
    }
  }
  // One output written over the other would leave only one of them, or
  // both mixed. The names of pages are checked once they are known.
  if (options.tracePath && options.outputPath && !options.pageNames &&
      yox::app::isOneFile(yox::app::identify(*options.tracePath),
                          yox::app::identify(*options.outputPath))) {
    return UsageError{"--trace " + yox::app::quotedName(*options.tracePath) + " and -o " +
                      yox::app::quotedName(*options.outputPath) + " are one file"};
  }
  return options;
}

// The outputs have static storage: the process ends inside the viewer's own
// end, never by returning here, and an output not yet committed when it ends
// (a run-time error) is given up at exit, its temporary removed. A page of
// --pages all with a name pattern is a file of its own, committed as soon as
// it is written.
yox::app::OutputFile traceFile;
yox::app::OutputFile imageFile;

// What the run is doing, as the line that tells that memory ran out names
// it. Each text is made before its step, while there is memory for it.
std::string memoryShortage = "out of memory";

// The headless host for fixed metrics, the raster host for real fonts;
// `raster` is set to the latter.
std::unique_ptr<platform::Host> makeHost(const RenderOptions& options,
                                         platform::raster::RasterHost*& raster) {
  const platform::headless::HeadlessOptions fixedClient =
      platform::headless::HeadlessOptions::forClient(options.size);
  if (options.metrics == Metrics::Fixed) {
    return std::make_unique<platform::headless::HeadlessHost>(fixedClient);
  }
  // A PDF is titled with the document's file name, without the folders on
  // the way to it, which are no business of the PDF's readers.
  const std::string title = std::filesystem::path(options.document).filename().string();
  auto host =
      std::make_unique<platform::raster::RasterHost>(platform::raster::RasterHostOptions{
          .screen = fixedClient.screen,
          .clientSize = options.size,
          .pdf = {.creator = std::string(yox::app::RENDERER_NAME),
                  .title = title.empty() ? options.document : title},
          .headings = yox::headingStyles()});
  raster = host.get();
  return host;
}

// Device pixels per pixel: as asked, or what makes the longer side of the
// page the thumbnail's size.
double scaleOf(const RenderOptions& options) {
  if (options.thumbnail) {
    return static_cast<double>(*options.thumbnail) /
           std::max(options.size.width, options.size.height);
  }
  return options.scale.value_or(1.0);
}

// Ends the program with one message and status 1.
[[noreturn]] void fail(const std::string& message) {
  std::cerr << "yoxrender: " << message << "\n";
  yox::endProgram(STATUS_FAILED);
}

// Ends the program whose memory ran out, wherever that was, once the step
// that failed has been left. The outputs are given up before anything else,
// since the end may find no memory of its own.
[[noreturn]] void outOfMemory() {
  imageFile.abandon();
  traceFile.abandon();
  std::cerr << "yoxrender: " << memoryShortage << "\n";
  yox::endProgram(STATUS_FAILED);
}

[[noreturn]] void outputFailed(const yox::app::OutputFile& output) {
  fail(output.failureText());
}

// Ends the program with a usage error found once the document is loaded.
[[noreturn]] void usageFailed(const std::string& message) {
  std::cerr << "yoxrender: " << message << "\n" << USAGE;
  yox::endProgram(STATUS_BAD_OPTIONS);
}

// One paint of the main window, into the trace when there is one. The
// trace of each page reaches its file before the next page is drawn, so
// that a trace that cannot be written ends the run at once.
void paintPage(std::ostream* trace) {
  if (trace) platform::setTrace(trace);
  win16::UpdateWindow(yox::mainWindow);
  if (trace) {
    platform::setTrace(nullptr);
    if (!traceFile.flush()) outputFailed(traceFile);
  }
}

// Scrolls to the next page and paints it; false when the last page showed
// the document to its end. A page starts at the first line that the page
// before did not show whole, and at least one line further down, so that
// every document ends even when one line does not fit on a page.
bool nextPage(std::ostream* trace) {
  const yox::PageReach reach = yox::lastPageReach();
  if (reach.documentEnded) return false;
  const win16::INT position = win16::GetScrollPos(yox::mainWindow, win16::SB_VERT);
  const std::int32_t next = std::max<std::int32_t>(position + 1, reach.firstLineNotWhole);
  if (next > 32767) return false;
  yox::scrollToLine(static_cast<std::int16_t>(next));
  // The scroll bar holds the position at the document's last line.
  if (win16::GetScrollPos(yox::mainWindow, win16::SB_VERT) <= position) return false;
  paintPage(trace);
  return true;
}

// "W×H", a size as messages give it.
std::string sizeText(platform::ClientSize size) {
  return std::to_string(size.width) + "\u00D7" + std::to_string(size.height);
}

// "image of W×H<what>: N bytes", what a message says of the page's image.
std::string imageText(platform::ClientSize pixels, std::string_view what) {
  return "image of " + sizeText(pixels) + std::string(what) + ": " +
         std::to_string(platform::raster::imageBytes(pixels)) + " bytes";
}

// Why no PDF or SVG page can be written: "cannot load the PDF and SVG
// writers from MODULE: [LIBRARY: ]REASON", every name quoted.
std::string moduleFailureText(const platform::raster::ModuleFailure& failure) {
  std::string text = "cannot load the PDF and SVG writers";
  if (!failure.module.empty()) text += " from " + yox::app::quotedName(failure.module);
  text += ": ";
  if (!failure.file.empty() && failure.file != failure.module) {
    text += yox::app::quotedName(failure.file) + ": ";
  }
  return text + failure.reason;
}

// Writes the page painted last, and the further pages that `morePages`
// paints while it returns true, into `file`, and finishes it; the text of
// the failure when that fails.
template <typename MorePages>
std::optional<std::string> writePages(yox::app::OutputFile& file,
                                      const RenderOptions& options, double scale,
                                      platform::raster::RasterHost& raster,
                                      MorePages morePages) {
  const platform::HostWindow window = platform::core().hostWindowOf(yox::mainWindow);
  std::unique_ptr<platform::raster::PageWriter> writer =
      raster.pageWriter(options.format, scale, file);
  bool written = writer->addPage(window);
  while (written && morePages()) written = writer->addPage(window);
  written = writer->finish() && written;
  const bool outOfMemory = writer->outOfMemory();
  const std::optional<platform::raster::ModuleFailure> unavailable =
      writer->unavailable();
  writer.reset();
  if (written && file.finish()) return std::nullopt;
  if (file.error() != 0) return file.failureText();
  file.abandon();
  if (unavailable) return moduleFailureText(*unavailable);
  if (outOfMemory && options.format == platform::raster::PageFormat::Png) {
    return "out of memory for an " +
           imageText(platform::raster::scaledSize(options.size, scale), "");
  }
  if (outOfMemory) {
    return "out of memory for the page for " + yox::app::quotedName(file.path());
  }
  return "cannot encode the page for " + yox::app::quotedName(file.path());
}

// The number of pages of the document, found by paging through it once
// without a trace and without writing anything; the window shows the first
// page again afterwards, still to be painted.
int countPages() {
  paintPage(nullptr);
  int pages = 1;
  while (nextPage(nullptr)) ++pages;
  yox::scrollToLine(0);
  win16::InvalidateRect(yox::mainWindow, nullptr, win16::TRUE);
  return pages;
}

// Why the name of page `number` may not take its page: it is the document,
// the trace, or the file of one of the `earlier` pages; none when it may.
std::optional<std::string> pageNameClash(
    const RenderOptions& options, int number,
    const std::vector<yox::app::OutputIdentity>& earlier) {
  const std::string name = options.pageNames->nameOf(number);
  const std::string page =
      "page " + std::to_string(number) + " (" + yox::app::quotedName(name) + ")";
  if (yox::app::isSameFile(name, options.document)) {
    return "--pages all: " + page + " is the DOCUMENT itself";
  }
  const yox::app::OutputIdentity identity = yox::app::identify(name);
  if (options.tracePath &&
      yox::app::isOneFile(identity, yox::app::identify(*options.tracePath))) {
    return "--pages all: " + page + " and --trace " +
           yox::app::quotedName(*options.tracePath) + " are one file";
  }
  for (std::size_t i = 0; i < earlier.size(); ++i) {
    if (yox::app::isOneFile(identity, earlier[i])) {
      return "--pages all: " + page + " and page " + std::to_string(i + 1) +
             " are one file";
    }
  }
  return std::nullopt;
}

// Refuses the run before anything is written when the name of any page of
// the document may not take its page.
void checkPageNames(const RenderOptions& options) {
  const int pages = countPages();
  std::vector<yox::app::OutputIdentity> names;
  for (int number = 1; number <= pages; ++number) {
    if (const auto clash = pageNameClash(options, number, names)) usageFailed(*clash);
    names.push_back(yox::app::identify(options.pageNames->nameOf(number)));
  }
}

// Writes each page into a file of its own, named by the pattern, each one
// committed once it is written. Each name is checked again just before its
// page is opened, against the files written so far.
void writeNumberedPages(const RenderOptions& options, double scale,
                        platform::raster::RasterHost& raster, std::ostream* trace) {
  std::vector<yox::app::OutputIdentity> written;
  int number = 1;
  do {
    if (const auto clash = pageNameClash(options, number, written)) usageFailed(*clash);
    const std::string name = options.pageNames->nameOf(number++);
    std::optional<std::string> failure;
    {
      // Given up (its temporary removed) before the program can end.
      yox::app::OutputFile page;
      if (!page.open(name)) {
        failure = page.failureText();
      } else {
        failure = writePages(page, options, scale, raster, [] { return false; });
        if (!failure && !page.commit()) failure = page.failureText();
      }
    }
    if (failure) fail(*failure);
    written.push_back(yox::app::identify(name));
  } while (nextPage(trace));
}

// Writes the page that was painted, or with --pages all every page of the
// document in turn.
void writeOutput(const RenderOptions& options, platform::raster::RasterHost& raster,
                 std::ostream* trace) {
  const double scale = scaleOf(options);
  if (options.format == platform::raster::PageFormat::Png) {
    // Refused before anything is allocated for it.
    const platform::ClientSize pixels = platform::raster::scaledSize(options.size, scale);
    if (platform::raster::imageBytes(pixels) > platform::raster::RASTER_MAX_IMAGE_BYTES) {
      fail(imageText(pixels, " too large"));
    }
  }
  std::optional<std::string> failure;
  if (!options.allPages) {
    failure = writePages(imageFile, options, scale, raster, [] { return false; });
  } else if (options.pageNames) {
    writeNumberedPages(options, scale, raster, trace);
  } else {
    failure = writePages(imageFile, options, scale, raster,
                         [trace] { return nextPage(trace); });
  }
  if (failure) fail(*failure);
}

// The whole run; it ends inside the viewer's own end, or returns the status
// of a run that ended before the viewer started.
int run(int argc, char** argv) {
  const ParseResult parsed = parseOptions(argc, argv);
  const bool help = std::holds_alternative<HelpRequest>(parsed);
  if (help || std::holds_alternative<VersionRequest>(parsed)) {
    // The version is the project's, given to the build by CMake.
    std::cout << (help ? USAGE : "yoxrender " YOX_VERSION "\n");
    // A standard output that takes nothing is a failure like any other.
    if (!std::cout.flush()) {
      std::cerr << "yoxrender: standard output: "
                << std::strerror(errno != 0 ? errno : EIO) << "\n";
      return STATUS_FAILED;
    }
    return 0;
  }
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    std::cerr << "yoxrender: " << error->message << "\n" << USAGE;
    return STATUS_BAD_OPTIONS;
  }
  const RenderOptions& options = std::get<RenderOptions>(parsed);
  memoryShortage =
      "out of memory while loading " + yox::app::quotedName(options.document);

  platform::raster::RasterHost* raster = nullptr;
  std::unique_ptr<platform::Host> host = makeHost(options, raster);

  // The outputs are opened before any work, so that one that cannot be
  // written ends the run at once; numbered pages are opened one by one.
  if (options.outputPath && !options.pageNames && !imageFile.open(*options.outputPath)) {
    std::cerr << "yoxrender: " << imageFile.failureText() << "\n";
    return STATUS_FAILED;
  }
  if (options.tracePath && !traceFile.open(*options.tracePath)) {
    std::cerr << "yoxrender: " << traceFile.failureText() << "\n";
    return STATUS_FAILED;
  }
  static yox::app::SinkStream traceStream(traceFile);
  std::ostream* trace = options.tracePath ? &traceStream : nullptr;

  platform::installHost(std::move(host));

  yox::startViewer(options.document);
  if (options.scroll) yox::scrollToLine(*options.scroll);
  memoryShortage = "out of memory while drawing a page of " + sizeText(options.size);
  if (options.pageNames) checkPageNames(options);
  // The trace covers exactly the paints of the pages; a paint that a
  // run-time error's box lets through during the start-up is not part of it.
  paintPage(trace);
  if (options.outputPath && raster != nullptr) {
    memoryShortage = "out of memory while writing " +
                     (*options.outputPath == yox::app::OUTPUT_STANDARD
                          ? std::string("standard output")
                          : yox::app::quotedName(*options.outputPath));
    writeOutput(options, *raster, trace);
  }
  // Each output is finished first and all are renamed into place together,
  // so that a run that fails leaves every one of them as it was.
  if (trace) {
    trace->flush();
    if (!traceFile.finish()) outputFailed(traceFile);
  }
  if (options.outputPath && !options.pageNames && !imageFile.commit()) {
    outputFailed(imageFile);
  }
  if (options.tracePath && !traceFile.commit()) outputFailed(traceFile);
  yox::finishProgram();
}

}  // namespace

int main(int argc, char** argv) {
  if (!yox::app::holdMemoryReserve()) {
    std::cerr << "yoxrender: out of memory\n";
    return STATUS_FAILED;
  }
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    outOfMemory();
  }
}
