// yox_paint_bench: how fast the viewer paints a page, as ratios against
// references drawn in the same process and the same rounds. Each round
// times every variant once, in an order shuffled from round to round;
// a ratio is taken within each round, and the median over the rounds is
// what counts, because absolute times on a shared machine drift far more
// than ratios taken side by side.
//
//   yox_paint_bench [--rounds N] [--sample-ms MS]
//   yox_paint_bench --profile viewer|make-fonts|keep-fonts|text|floor|host [--size WxH]
//   [--paints N]
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_document.h"
#include "document/document_loader.h"
#include "document/document_view.h"
#include "font_policy_renderer.h"
#include "page_references.h"
#include "page_trace.h"
#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/qt/qt_host.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "render/text_style.h"
#include "round_stats.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "support/runtime_error.h"

namespace {

using namespace win16;
using yox::bench::FontPolicy;
using yox::bench::Goal;
using yox::bench::GoalKind;
using yox::bench::PageTrace;
using yox::bench::Spread;

// The thread's own processor time: other processes of a shared machine that
// take the processor away from the bench do not count, as wall time would
// count them.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec));
  }
};

struct ProgramEnded {
  int status;
};

enum class HostKind { Qt, Headless };

struct Config {
  HostKind host;
  platform::ClientSize size;
  std::string name() const {
    return std::string(host == HostKind::Qt ? "Qt host, real fonts off screen"
                                            : "headless host, fixed metrics") +
           ", " + std::to_string(size.width) + "x" + std::to_string(size.height);
  }
};

struct Options {
  int rounds = 61;
  double sampleMs = 3;
  // For a profiler: only this variant, this many paints, on the real-font
  // host at position 0.
  std::optional<std::string> profile;
  int profilePaints = 200;
  platform::ClientSize profileSize{640, 480};
};

// The viewer, started as its main program starts it, with the bench
// document in its buffer as a load leaves it.
class BenchViewer {
 public:
  BenchViewer(std::unique_ptr<platform::Host> host, const std::string& document) {
    yox::testing::resetProgramState();
    platform::testing::resetPlatform();
    platform::installHost(std::move(host));
    platform::testing::setExitHandler([](int status) { throw ProgramEnded{status}; });
    yox::registerWindowClass();
    yox::initFloatingPoint();
    yox::startUp("");
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(document.size()));
    if (!block) throw std::runtime_error("no memory for the document");
    std::memcpy(GlobalLock(block), document.data(), document.size());
    GlobalUnlock(block);
    yox::documentBuffer =
        yox::DocumentBuffer{block, static_cast<std::int32_t>(document.size())};
    yox::initDocumentView(yox::mainWindow, yox::documentBuffer.handle,
                          yox::documentBuffer.length);
  }
  ~BenchViewer() {
    yox::bench::releaseKeptFonts();
    yox::testing::resetProgramState();
    platform::testing::resetPlatform();
  }
  BenchViewer(const BenchViewer&) = delete;
  BenchViewer& operator=(const BenchViewer&) = delete;

  void scrollTo(INT position) {
    SendMessage(yox::mainWindow, WM_VSCROLL, SB_THUMBPOSITION,
                static_cast<LPARAM>(MAKELONG(static_cast<WORD>(position), 0)));
    UpdateWindow(yox::mainWindow);
  }
  INT largestPosition() const {
    INT minPos = 0, maxPos = 0;
    GetScrollRange(yox::mainWindow, SB_VERT, &minPos, &maxPos);
    return maxPos;
  }
  // A whole paint of the client area by the viewer's own paint handler.
  void paint() {
    InvalidateRect(yox::mainWindow, nullptr, TRUE);
    UpdateWindow(yox::mainWindow);
  }
  static std::string traceOf(const std::function<void()>& paintOnce) {
    std::ostringstream out;
    platform::setTrace(&out);
    paintOnce();
    platform::setTrace(nullptr);
    return out.str();
  }
};

LOGFONT baseLogFont() {
  LOGFONT lf;
  std::memcpy(&lf, &yox::baseStyle, offsetof(LOGFONT, lfFaceName));
  std::memcpy(lf.lfFaceName, yox::baseStyle.lfFaceName, sizeof lf.lfFaceName);
  return lf;
}

std::unique_ptr<platform::Host> makeHost(const Config& config, int& argc, char** argv) {
  if (config.host == HostKind::Headless) {
    platform::headless::HeadlessOptions options;
    options.screen = {static_cast<std::int16_t>(2 * config.size.width),
                      static_cast<std::int16_t>(2 * config.size.height)};
    options.clientSize = config.size;
    return std::make_unique<platform::headless::HeadlessHost>(options);
  }
  platform::qt::QtHostOptions options;
  options.offscreen = true;
  options.clientSize = config.size;
  options.messageBoxes = platform::qt::MessageBoxOutput::StandardError;
  options.metricFonts = platform::qt::MetricFonts::Ensure;
  return platform::qt::makeQtHost(argc, argv, options);
}

struct Variant {
  std::string name;
  std::function<void()> prepare;  // untimed: scroll position and the like
  std::function<void()> draw;     // one paint
  int batch = 1;                  // paints per timed sample
};

struct RatioDefinition {
  std::string label;
  std::size_t numerator;
  std::size_t denominator;
  std::optional<Goal> goal;
};

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// How many paints make one sample of about `sampleMs`.
int calibrate(Variant& variant, double sampleMs) {
  variant.prepare();
  variant.draw();
  int count = 0;
  const auto start = Clock::now();
  do {
    variant.draw();
    ++count;
  } while (secondsOf(Clock::now() - start) < 0.05);
  const double each = secondsOf(Clock::now() - start) / count;
  return std::max(1, static_cast<int>(sampleMs / 1000.0 / each));
}

double sample(const Variant& variant) {
  variant.prepare();
  variant.draw();  // the first paint after a change of variant is not timed
  const auto start = Clock::now();
  for (int i = 0; i < variant.batch; ++i) variant.draw();
  return secondsOf(Clock::now() - start) / variant.batch;
}

struct Outcome {
  std::string config;
  std::string label;
  Spread spread;
  std::optional<Goal> goal;
};

std::vector<Outcome> runRounds(const std::string& config, std::vector<Variant>& variants,
                               const std::vector<RatioDefinition>& ratios,
                               const Options& options) {
  for (Variant& variant : variants) variant.batch = calibrate(variant, options.sampleMs);
  std::vector<std::vector<double>> times(variants.size());
  std::vector<std::vector<double>> ratioValues(ratios.size());
  // A new order in every round, the same on every run: no variant always
  // follows the same other one and inherits the state it leaves behind.
  std::mt19937 shuffler(12345);
  std::vector<std::size_t> order(variants.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (int round = 0; round < options.rounds; ++round) {
    std::vector<double> t(variants.size());
    std::shuffle(order.begin(), order.end(), shuffler);
    for (const std::size_t v : order) t[v] = sample(variants[v]);
    for (std::size_t v = 0; v < variants.size(); ++v) times[v].push_back(t[v] * 1e6);
    for (std::size_t r = 0; r < ratios.size(); ++r) {
      ratioValues[r].push_back(t[ratios[r].numerator] / t[ratios[r].denominator]);
    }
  }
  std::cout << "  median processor time per paint, microseconds:\n";
  for (std::size_t v = 0; v < variants.size(); ++v) {
    std::cout << "    " << variants[v].name << ": "
              << yox::bench::describe(yox::bench::spreadOf(times[v]), 1) << "\n";
  }
  std::vector<Outcome> outcomes;
  std::cout << "  ratios (median of the per-round ratios):\n";
  for (std::size_t r = 0; r < ratios.size(); ++r) {
    Outcome outcome{config, ratios[r].label, yox::bench::spreadOf(ratioValues[r]),
                    ratios[r].goal};
    std::cout << "    " << outcome.label << ": " << yox::bench::describe(outcome.spread);
    if (outcome.goal) {
      std::cout << "  goal " << yox::bench::describe(*outcome.goal) << ": "
                << (yox::bench::meets(outcome.spread, *outcome.goal) ? "met" : "MISSED");
    }
    std::cout << "\n";
    outcomes.push_back(outcome);
  }
  return outcomes;
}

std::size_t textRuns(const PageTrace& page) { return page.texts.size(); }

std::size_t lineTops(const PageTrace& page) {
  std::vector<int> tops;
  for (const auto& text : page.texts) {
    if (std::find(tops.begin(), tops.end(), text.y) == tops.end()) tops.push_back(text.y);
  }
  return tops.size();
}

std::vector<Outcome> runConfig(const Config& config, const std::string& document,
                               const Options& options, int& argc, char** argv) {
  std::cout << "\n== " << config.name() << "\n";
  BenchViewer viewer(makeHost(config, argc, argv), document);

  const INT largest = viewer.largestPosition();
  // The largest position whose page still reaches the bottom of the client
  // area: the farthest the page search goes with a full page to draw.
  INT lastFull = largest;
  PageTrace lastFullPage;
  while (lastFull > 0) {
    viewer.scrollTo(lastFull);
    lastFullPage =
        yox::bench::parsePageTrace(BenchViewer::traceOf([&] { viewer.paint(); }));
    if (lastFullPage.reachesBottom()) break;
    --lastFull;
  }
  viewer.scrollTo(0);
  const std::string viewerTrace0 = BenchViewer::traceOf([&] { viewer.paint(); });
  const PageTrace page0 = yox::bench::parsePageTrace(viewerTrace0);
  std::cout << "  page at position 0: " << textRuns(page0) << " runs on "
            << lineTops(page0) << " line tops, " << page0.lines.size()
            << " rules; last full page at position " << lastFull << " ("
            << textRuns(lastFullPage) << " runs); largest position " << largest << "\n";

  // The second renderer must draw exactly what the viewer draws.
  bool samePages = true;
  for (const INT position : {INT{0}, lastFull}) {
    viewer.scrollTo(position);
    const std::string expected = BenchViewer::traceOf([&] { viewer.paint(); });
    for (const FontPolicy policy : {FontPolicy::MakeAndDelete, FontPolicy::Keep}) {
      const std::string got = BenchViewer::traceOf(
          [&] { yox::bench::paintWithPolicy(yox::mainWindow, policy); });
      if (got != expected) samePages = false;
    }
  }
  std::cout << "  comparison renderer draws the viewer's pages: "
            << (samePages ? "yes" : "NO (font ratios not valid)") << "\n";

  std::vector<Variant> variants;
  auto at = [&](INT position) {
    return [&viewer, position] { viewer.scrollTo(position); };
  };
  const std::size_t viewer0 = variants.size();
  variants.push_back({"viewer paint, position 0", at(0), [&] { viewer.paint(); }});
  const std::size_t viewerFull = variants.size();
  variants.push_back(
      {"viewer paint, last full page (position " + std::to_string(lastFull) + ")",
       at(lastFull), [&] { viewer.paint(); }});
  const std::size_t viewerLargest = variants.size();
  variants.push_back({"viewer paint, largest position (" + std::to_string(largest) + ")",
                      at(largest), [&] { viewer.paint(); }});
  const std::size_t makeFonts = variants.size();
  variants.push_back(
      {"comparison renderer making and deleting fonts, position 0", at(0),
       [] { yox::bench::paintWithPolicy(yox::mainWindow, FontPolicy::MakeAndDelete); }});
  const std::size_t keepFonts = variants.size();
  variants.push_back({"comparison renderer keeping its fonts, position 0", at(0), [] {
                        yox::bench::paintWithPolicy(yox::mainWindow, FontPolicy::Keep);
                      }});

  // The goals hold for real fonts; with fixed metrics the same ratios are
  // shown for what they tell about the core alone.
  const bool realFonts = config.host == HostKind::Qt;
  auto goal = [realFonts](double limit) {
    return realFonts ? std::optional<Goal>(Goal{GoalKind::AtMost, limit}) : std::nullopt;
  };
  std::vector<RatioDefinition> ratios = {
      {"largest position / position 0", viewerLargest, viewer0, goal(1.1)},
      {"last full page / position 0", viewerFull, viewer0, goal(1.1)},
  };
  if (samePages) {
    ratios.push_back(
        {"making and deleting fonts / keeping them", makeFonts, keepFonts, goal(1.05)});
    ratios.push_back({"viewer / comparison renderer (both making fonts)", viewer0,
                      makeFonts, std::nullopt});
  }

  std::unique_ptr<yox::bench::PageReferences> references0;
  std::unique_ptr<yox::bench::PageReferences> referencesFull;
  std::unique_ptr<yox::bench::HostReplay> replay0;
  if (config.host == HostKind::Qt) {
    references0 = std::make_unique<yox::bench::PageReferences>(page0, baseLogFont());
    referencesFull =
        std::make_unique<yox::bench::PageReferences>(lastFullPage, baseLogFont());
    auto none = [] {};
    const std::size_t text0 = variants.size();
    variants.push_back({"text lower bound (drawText per run), position 0", none,
                        [&] { references0->drawTextLowerBound(); }});
    const std::size_t floor0 = variants.size();
    variants.push_back({"floor (one glyph run per line), position 0", none,
                        [&] { references0->drawFloor(); }});
    const std::size_t textFull = variants.size();
    variants.push_back({"text lower bound, last full page", none,
                        [&] { referencesFull->drawTextLowerBound(); }});
    const std::size_t floorFull = variants.size();
    variants.push_back(
        {"floor, last full page", none, [&] { referencesFull->drawFloor(); }});
    replay0 = std::make_unique<yox::bench::HostReplay>(page0);
    const std::size_t hostOnly = variants.size();
    variants.push_back({"the host's own drawing of the page, replayed, position 0", none,
                        [&] { replay0->draw(); }});
    ratios.push_back({"host's own drawing / viewer paint, position 0", hostOnly, viewer0,
                      std::nullopt});
    ratios.push_back(
        {"host's own drawing / floor, position 0", hostOnly, floor0, std::nullopt});
    ratios.insert(ratios.begin(), {{"viewer paint / text lower bound, position 0",
                                    viewer0, text0, Goal{GoalKind::AtMost, 0.5}},
                                   {"viewer paint / floor, position 0", viewer0, floor0,
                                    Goal{GoalKind::AtMost, 1.5}},
                                   {"viewer paint / text lower bound, last full page",
                                    viewerFull, textFull, Goal{GoalKind::AtMost, 0.5}},
                                   {"viewer paint / floor, last full page", viewerFull,
                                    floorFull, Goal{GoalKind::AtMost, 1.5}}});
  }
  return runRounds(config.name(), variants, ratios, options);
}

void quietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // The offscreen platform has no window manager; it says so for every
  // window, which is no news here.
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (text.contains(QLatin1String("This plugin does not support"))) return;
  std::cerr << "Qt: " << text.toStdString() << "\n";
}

// Paints one variant over and over, for a profiler to count: "viewer",
// "make-fonts", "keep-fonts", "text", "floor" or "host".
int profile(const Options& options, const std::string& document, int& argc, char** argv) {
  BenchViewer viewer(makeHost({HostKind::Qt, options.profileSize}, argc, argv), document);
  viewer.scrollTo(0);
  const PageTrace page0 =
      yox::bench::parsePageTrace(BenchViewer::traceOf([&] { viewer.paint(); }));
  yox::bench::PageReferences references(page0, baseLogFont());
  yox::bench::HostReplay replay(page0);
  std::function<void()> draw;
  if (*options.profile == "viewer") {
    draw = [&] { viewer.paint(); };
  } else if (*options.profile == "make-fonts") {
    draw = [] {
      yox::bench::paintWithPolicy(yox::mainWindow, FontPolicy::MakeAndDelete);
    };
  } else if (*options.profile == "keep-fonts") {
    draw = [] { yox::bench::paintWithPolicy(yox::mainWindow, FontPolicy::Keep); };
  } else if (*options.profile == "text") {
    draw = [&] { references.drawTextLowerBound(); };
  } else if (*options.profile == "floor") {
    draw = [&] { references.drawFloor(); };
  } else if (*options.profile == "host") {
    draw = [&] { replay.draw(); };
  } else {
    std::cerr << "yox_paint_bench: no variant " << *options.profile << "\n";
    return 2;
  }
  for (int i = 0; i < options.profilePaints; ++i) draw();
  return 0;
}

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 < argc && arg == "--rounds") {
      options.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (i + 1 < argc && arg == "--sample-ms") {
      options.sampleMs = std::max(0.1, std::atof(argv[++i]));
    } else if (i + 1 < argc && arg == "--profile") {
      options.profile = argv[++i];
    } else if (i + 1 < argc && arg == "--paints") {
      options.profilePaints = std::max(1, std::atoi(argv[++i]));
    } else if (i + 1 < argc && arg == "--size") {
      int width = 0, height = 0;
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 ||
          height < 1 || width > 32767 || height > 32767) {
        return std::nullopt;
      }
      options.profileSize = {static_cast<std::int16_t>(width),
                             static_cast<std::int16_t>(height)};
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: yox_paint_bench [--rounds N] [--sample-ms MS]\n"
                 "       yox_paint_bench --profile "
                 "viewer|make-fonts|keep-fonts|text|floor|host [--size WxH] "
                 "[--paints N]\n";
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtimeDir;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
    QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner |
                                                 QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
  }
  qInstallMessageHandler(quietQt);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);

  const std::string document = yox::bench::benchDocument();
  std::cout << "bench document: " << document.size() << " bytes; " << options->rounds
            << " rounds, samples of about " << options->sampleMs << " ms\n";

  const std::vector<Config> configs = {
      {HostKind::Qt, {640, 480}},
      {HostKind::Qt, {1920, 1080}},
      {HostKind::Headless, {640, 480}},
      {HostKind::Headless, {1920, 1080}},
  };
  std::vector<Outcome> outcomes;
  try {
    if (options->profile) return profile(*options, document, qtArgc, argv);
    for (const Config& config : configs) {
      for (Outcome& outcome : runConfig(config, document, *options, qtArgc, argv)) {
        outcomes.push_back(std::move(outcome));
      }
    }
  } catch (const ProgramEnded& ended) {
    std::cerr << "yox_paint_bench: the viewer ended with status " << ended.status << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "yox_paint_bench: " << error.what() << "\n";
    return 1;
  }

  std::cout << "\n== summary (goals)\n";
  int missed = 0;
  for (const Outcome& outcome : outcomes) {
    if (!outcome.goal) continue;
    if (!yox::bench::meets(outcome.spread, *outcome.goal)) ++missed;
    std::cout << yox::bench::goalLine(outcome.label, outcome.spread, *outcome.goal,
                                      outcome.config)
              << "\n";
  }
  std::cout << "  " << missed << " goal(s) missed\n";
  return 0;
}
