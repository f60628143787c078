// yoxrender: runs the viewer's own start-up, load, scroll and paint on a host
// without a display, makes exactly one paint, and writes what it drew as a
// drawing trace, a PNG page or a thumbnail.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "app/output_file.h"
#include "app/sink_stream.h"
#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "shell/one_page.h"
#include "support/runtime_error.h"
#ifdef YOX_WITH_QT
#include "platform/qt/qt_host.h"
#endif

namespace {

constexpr int STATUS_FAILED = 1;
constexpr int STATUS_BAD_OPTIONS = 2;

constexpr std::string_view USAGE =
    "usage: yoxrender [--size WxH] [--scroll N] [--metrics fixed|fonts]\n"
    "                 [--trace FILE|-] [-o OUT.png] [--thumbnail SIZE] DOCUMENT\n"
    "\n"
    "Lays out the first page of a YOX document as the viewer paints it, without\n"
    "a display, and writes what was drawn.\n"
    "\n"
    "  --size WxH           client area in pixels (default 640x480)\n"
    "  --scroll N           scroll position, in lines, set after the load\n"
    "  --metrics fixed      fixed text metrics: a font of cell height h measures\n"
    "                       n bytes as n * (h / 2) pixels wide\n"
    "  --metrics fonts      the desktop's real fonts, drawn off screen (default)\n"
    "  --trace FILE|-       write the drawing trace of the paint (- for stdout)\n"
    "  -o OUT.png           write the page as a PNG image (needs fonts)\n"
    "  --thumbnail SIZE     scale the PNG so that its longer side is SIZE pixels\n"
    "                       (needs -o, implies --metrics fonts)\n"
    "  --help               show this text\n"
    "\n"
    "The exit status is the viewer's: 0, or the run-time error number modulo 256;\n"
    "1 when an output cannot be written or its image cannot be allocated;\n"
    "2 for bad options, an empty DOCUMENT name, or an output that is DOCUMENT.\n";

enum class Metrics : std::uint8_t { Fixed, Fonts };

struct RenderOptions {
  platform::ClientSize size{640, 480};
  std::optional<std::int16_t> scroll;
  Metrics metrics = Metrics::Fonts;
  bool metricsGiven = false;
  std::optional<std::string> tracePath;
  std::optional<std::string> outputPath;
  std::optional<int> thumbnail;
  std::string document;
};

struct HelpRequest {};
struct UsageError {
  std::string message;
};
using ParseResult = std::variant<RenderOptions, HelpRequest, UsageError>;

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

    const bool takesValue = arg == "--size" || arg == "--scroll" || arg == "--metrics" ||
                            arg == "--trace" || arg == "-o" || arg == "--thumbnail";
    if (!takesValue) return UsageError{"unknown option " + std::string(arg)};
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
  // Writing the output would destroy the document before it is read.
  for (const auto& [option, output] :
       {std::pair{"--trace", &options.tracePath}, std::pair{"-o", &options.outputPath}}) {
    if (*output && yox::app::isSameFile(**output, *document)) {
      return UsageError{std::string(option) + " " + **output + " is the DOCUMENT itself"};
    }
  }
  if (options.thumbnail) {
    if (!options.outputPath) return UsageError{"--thumbnail needs -o OUT.png"};
    if (options.metricsGiven && options.metrics == Metrics::Fixed) {
      return UsageError{"--thumbnail needs --metrics fonts"};
    }
    options.metrics = Metrics::Fonts;
  }
  if (options.outputPath && options.metrics == Metrics::Fixed) {
    return UsageError{"-o needs --metrics fonts: fixed metrics draw no pixels"};
  }
  return options;
}

std::unique_ptr<platform::Host> makeHost(const RenderOptions& options, int& argc,
                                         char** argv) {
  if (options.metrics == Metrics::Fixed) {
    return std::make_unique<platform::headless::HeadlessHost>(
        platform::headless::HeadlessOptions::forClient(options.size));
  }
#ifdef YOX_WITH_QT
  platform::qt::QtHostOptions qt;
  qt.offscreen = true;
  qt.clientSize = options.size;
  // A run-time error's text goes to standard error, as the headless host
  // writes it; and the metric-compatible faces are loaded where fontconfig
  // does not know them (thumbnailer sandboxes).
  qt.messageBoxes = platform::qt::MessageBoxOutput::StandardError;
  qt.metricFonts = platform::qt::MetricFonts::Ensure;
  // Pixels are kept only for an image: a run that traces measures text and
  // draws nothing, so its memory does not grow with the page size.
  qt.pixels =
      options.outputPath ? platform::qt::Pixels::Kept : platform::qt::Pixels::None;
  return platform::qt::makeQtHost(argc, argv, qt);
#else
  (void)argc, (void)argv;
  return nullptr;
#endif
}

// The outputs have static storage: the process ends inside the viewer's own
// end, never by returning here, and an output not yet committed when it ends
// (a run-time error) is given up at exit, its temporary removed.
yox::app::OutputFile traceFile;
yox::app::OutputFile imageFile;

[[noreturn]] void outputFailed(const yox::app::OutputFile& output) {
  std::cerr << "yoxrender: " << output.failureText() << "\n";
  yox::endProgram(STATUS_FAILED);
}

}  // namespace

int main(int argc, char** argv) {
  const ParseResult parsed = parseOptions(argc, argv);
  if (std::holds_alternative<HelpRequest>(parsed)) {
    std::cout << USAGE;
    return 0;
  }
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    std::cerr << "yoxrender: " << error->message << "\n" << USAGE;
    return STATUS_BAD_OPTIONS;
  }
  const RenderOptions& options = std::get<RenderOptions>(parsed);

  // Every word of the command line is the program's; the toolkit takes its
  // settings from the environment.
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  std::unique_ptr<platform::Host> host = makeHost(options, toolkitArgc, toolkitArgv);
  if (!host) {
    std::cerr << "yoxrender: --metrics fonts is not available in this build (it has "
                 "no desktop host); use --metrics fixed\n";
    return STATUS_BAD_OPTIONS;
  }

  // Both outputs are opened before any work, so that one that cannot be
  // written ends the run at once.
  if (options.outputPath && !imageFile.open(*options.outputPath)) {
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
  // The trace covers exactly the one paint; a paint that a run-time error's
  // box lets through during the start-up is not part of it.
  if (trace) platform::setTrace(trace);
  win16::UpdateWindow(yox::mainWindow);
  // Each output is finished first and all are renamed into place together,
  // so that a run that fails leaves every one of them as it was.
  if (trace) {
    platform::setTrace(nullptr);
    trace->flush();
    if (!traceFile.finish()) outputFailed(traceFile);
  }

  if (options.outputPath) {
    const platform::HostWindow window = platform::core().hostWindowOf(yox::mainWindow);
    if (!platform::host().saveSurface(window, imageFile, options.thumbnail.value_or(0))) {
      if (imageFile.error() != 0) outputFailed(imageFile);
      // The sink never failed: the host had no image to give.
      imageFile.abandon();
      const std::int64_t width = options.size.width;
      const std::int64_t height = options.size.height;
      std::cerr << "yoxrender: image of " << width << "\u00d7" << height
                << " too large: " << width * height * 4 << " bytes\n";
      yox::endProgram(STATUS_FAILED);
    }
    if (!imageFile.finish()) outputFailed(imageFile);
  }
  if (options.outputPath && !imageFile.commit()) outputFailed(imageFile);
  if (options.tracePath && !traceFile.commit()) outputFailed(traceFile);
  yox::finishProgram();
}
