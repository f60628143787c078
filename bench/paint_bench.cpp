// yox_paint_bench: how fast the viewer paints a page, as ratios against
// references drawn in the same process and the same rounds, run by Google
// Benchmark.
//
// Every variant (the viewer's paint at each client size, scroll position
// and kind of metrics, the two references, the comparison renderer with
// either font policy, the host's own drawing) is a benchmark of its own,
// for --benchmark_filter and the usual reports. The goals are held against
// BM_PaintRatios/<size>/<metrics>, whose iterations are rounds: each round
// times every variant of that host once, in an order shuffled from round to
// round, and takes each ratio within the round; the median over the rounds
// is what counts, because absolute times on a shared machine drift far more
// than ratios taken side by side. Each ratio's median is a user counter;
// the whole spread of every ratio and the list of goals follow the
// benchmarks' own report.
//
//   yox_paint_bench [--rounds N] [--sample-ms MS] [--benchmark_...]
//   yox_paint_bench --profile viewer|make-fonts|keep-fonts|text|floor|host [--size WxH]
//   [--paints N]
#include <benchmark/benchmark.h>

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
#include <utility>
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
#include "platform/user.h"
#include "render/render_state.h"
#include "render/text_style.h"
#include "round_stats.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "support/floating_point.h"
#include "support/runtime_error.h"
#include "testing/platform_seams.h"
#include "testing/program_seams.h"

namespace {

using namespace win16;
using yox::bench::FontPolicy;
using yox::bench::Goal;
using yox::bench::GoalKind;
using yox::bench::PageTrace;
using yox::bench::Spread;

// The thread's own processor time: other processes of a shared machine that
// take the processor away from the bench do not count, as wall time would
// count them. Google Benchmark's CPU time of a single-threaded benchmark is
// the same clock.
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
  // "640x480/fonts": the tail of every benchmark name of this host.
  std::string key() const {
    return std::to_string(size.width) + "x" + std::to_string(size.height) + "/" +
           (host == HostKind::Qt ? "fonts" : "fixed");
  }
  bool operator==(const Config& other) const {
    return host == other.host && size.width == other.size.width &&
           size.height == other.size.height;
  }
};

const std::vector<Config>& configs() {
  static const std::vector<Config> all = {
      {HostKind::Qt, {640, 480}},
      {HostKind::Qt, {1920, 1080}},
      {HostKind::Headless, {640, 480}},
      {HostKind::Headless, {1920, 1080}},
  };
  return all;
}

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

// Qt's own arguments, kept for every host made in the run.
int qtArgc = 1;
char** qtArgv = nullptr;

std::unique_ptr<platform::Host> makeHost(const Config& config) {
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
  return platform::qt::makeQtHost(qtArgc, qtArgv, options);
}

enum class Position { Zero, LastFull, Largest };
enum class Drawer { Viewer, MakeFonts, KeepFonts, TextLowerBound, Floor, HostReplay };

struct Variant {
  Drawer drawer;
  Position position;
};

// Every variant of a host, in the order the rounds index them. The
// references and the host's own drawing exist only where fonts are real.
std::vector<Variant> variantsOf(const Config& config) {
  std::vector<Variant> variants = {
      {Drawer::Viewer, Position::Zero},    {Drawer::Viewer, Position::LastFull},
      {Drawer::Viewer, Position::Largest}, {Drawer::MakeFonts, Position::Zero},
      {Drawer::KeepFonts, Position::Zero},
  };
  if (config.host == HostKind::Qt) {
    variants.insert(variants.end(), {{Drawer::TextLowerBound, Position::Zero},
                                     {Drawer::Floor, Position::Zero},
                                     {Drawer::TextLowerBound, Position::LastFull},
                                     {Drawer::Floor, Position::LastFull},
                                     {Drawer::HostReplay, Position::Zero}});
  }
  return variants;
}

std::string benchmarkName(const Config& config, const Variant& variant) {
  static constexpr const char* drawers[] = {"BM_ViewerPaint",   "BM_MakeAndDeleteFonts",
                                            "BM_KeepFonts",     "BM_TextLowerBound",
                                            "BM_GlyphRunFloor", "BM_HostReplay"};
  static constexpr const char* positions[] = {"pos0", "lastfull", "largest"};
  const std::string size =
      std::to_string(config.size.width) + "x" + std::to_string(config.size.height);
  return std::string(drawers[static_cast<int>(variant.drawer)]) + "/" + size + "/" +
         positions[static_cast<int>(variant.position)] + "/" +
         (config.host == HostKind::Qt ? "fonts" : "fixed");
}

std::size_t textRuns(const PageTrace& page) { return page.texts.size(); }

std::size_t lineTops(const PageTrace& page) {
  std::vector<int> tops;
  for (const auto& text : page.texts) {
    if (std::find(tops.begin(), tops.end(), text.y) == tops.end()) tops.push_back(text.y);
  }
  return tops.size();
}

// One host with the viewer on it, the pages it draws at the positions that
// are measured, and the references made from those pages. Made when the
// first benchmark of the host runs and kept while the benchmarks that
// follow are of the same host.
class PaintSetup {
 public:
  PaintSetup(const Config& config, const std::string& document)
      : config_(config), viewer_(makeHost(config), document) {
    largest_ = viewer_.largestPosition();
    // The largest position whose page still reaches the bottom of the client
    // area: the farthest the page search goes with a full page to draw.
    lastFull_ = largest_;
    while (lastFull_ > 0) {
      viewer_.scrollTo(lastFull_);
      lastFullPage_ =
          yox::bench::parsePageTrace(BenchViewer::traceOf([&] { viewer_.paint(); }));
      if (lastFullPage_.reachesBottom()) break;
      --lastFull_;
    }
    viewer_.scrollTo(0);
    page0_ = yox::bench::parsePageTrace(BenchViewer::traceOf([&] { viewer_.paint(); }));

    // The second renderer must draw exactly what the viewer draws.
    for (const INT position : {INT{0}, lastFull_}) {
      viewer_.scrollTo(position);
      const std::string expected = BenchViewer::traceOf([&] { viewer_.paint(); });
      for (const FontPolicy policy : {FontPolicy::MakeAndDelete, FontPolicy::Keep}) {
        const std::string got = BenchViewer::traceOf(
            [&] { yox::bench::paintWithPolicy(yox::mainWindow, policy); });
        if (got != expected) samePages_ = false;
      }
    }
    if (config.host == HostKind::Qt) {
      references0_ = std::make_unique<yox::bench::PageReferences>(page0_, baseLogFont());
      referencesFull_ =
          std::make_unique<yox::bench::PageReferences>(lastFullPage_, baseLogFont());
      replay0_ = std::make_unique<yox::bench::HostReplay>(page0_);
    }
  }

  const Config& config() const { return config_; }
  bool samePages() const { return samePages_; }
  INT positionOf(Position position) const {
    switch (position) {
      case Position::Zero:
        return 0;
      case Position::LastFull:
        return lastFull_;
      case Position::Largest:
        return largest_;
    }
    return 0;
  }

  std::string pageSummary() const {
    std::ostringstream out;
    out << "  page at position 0: " << textRuns(page0_) << " runs on " << lineTops(page0_)
        << " line tops, " << page0_.lines.size() << " rules; last full page at position "
        << lastFull_ << " (" << textRuns(lastFullPage_) << " runs); largest position "
        << largest_ << "\n"
        << "  comparison renderer draws the viewer's pages: "
        << (samePages_ ? "yes" : "NO (font ratios not valid)") << "\n";
    return out.str();
  }

  std::string label(const Variant& variant) const {
    const bool zero = variant.position == Position::Zero;
    switch (variant.drawer) {
      case Drawer::Viewer:
        if (zero) return "viewer paint, position 0";
        if (variant.position == Position::LastFull) {
          return "viewer paint, last full page (position " + std::to_string(lastFull_) +
                 ")";
        }
        return "viewer paint, largest position (" + std::to_string(largest_) + ")";
      case Drawer::MakeFonts:
        return "comparison renderer making and deleting fonts, position 0";
      case Drawer::KeepFonts:
        return "comparison renderer keeping its fonts, position 0";
      case Drawer::TextLowerBound:
        return zero ? "text lower bound (drawText per run), position 0"
                    : "text lower bound, last full page";
      case Drawer::Floor:
        return zero ? "floor (one glyph run per line), position 0"
                    : "floor, last full page";
      case Drawer::HostReplay:
        return "the host's own drawing of the page, replayed, position 0";
    }
    return "";
  }

  // Untimed: what a variant needs before its paints (the viewer's scroll
  // position; the references draw pages of their own).
  void prepare(const Variant& variant) {
    switch (variant.drawer) {
      case Drawer::Viewer:
      case Drawer::MakeFonts:
      case Drawer::KeepFonts:
        viewer_.scrollTo(positionOf(variant.position));
        break;
      case Drawer::TextLowerBound:
      case Drawer::Floor:
      case Drawer::HostReplay:
        break;
    }
  }

  // One paint.
  void draw(const Variant& variant) {
    const bool zero = variant.position == Position::Zero;
    switch (variant.drawer) {
      case Drawer::Viewer:
        viewer_.paint();
        break;
      case Drawer::MakeFonts:
        yox::bench::paintWithPolicy(yox::mainWindow, FontPolicy::MakeAndDelete);
        break;
      case Drawer::KeepFonts:
        yox::bench::paintWithPolicy(yox::mainWindow, FontPolicy::Keep);
        break;
      case Drawer::TextLowerBound:
        (zero ? references0_ : referencesFull_)->drawTextLowerBound();
        break;
      case Drawer::Floor:
        (zero ? references0_ : referencesFull_)->drawFloor();
        break;
      case Drawer::HostReplay:
        replay0_->draw();
        break;
    }
  }

 private:
  Config config_;
  BenchViewer viewer_;
  INT largest_ = 0;
  INT lastFull_ = 0;
  PageTrace page0_;
  PageTrace lastFullPage_;
  bool samePages_ = true;
  // Declared after the viewer, so gone before the viewer's platform is.
  std::unique_ptr<yox::bench::PageReferences> references0_;
  std::unique_ptr<yox::bench::PageReferences> referencesFull_;
  std::unique_ptr<yox::bench::HostReplay> replay0_;
};

const std::string& document() {
  static const std::string bytes = yox::bench::benchDocument();
  return bytes;
}

// The one host alive; a benchmark of another host replaces it.
std::unique_ptr<PaintSetup> currentSetup;

PaintSetup& setupFor(const Config& config) {
  if (!currentSetup || !(currentSetup->config() == config)) {
    currentSetup.reset();
    currentSetup = std::make_unique<PaintSetup>(config, document());
  }
  return *currentSetup;
}

bool anyFailed = false;

// A benchmark that throws is reported as failed, the host it left behind
// is not reused, and the run ends with a failure status.
void guarded(benchmark::State& state, const std::function<void()>& body) {
  std::string error;
  try {
    body();
    return;
  } catch (const ProgramEnded& ended) {
    error = "the viewer ended with status " + std::to_string(ended.status);
  } catch (const std::exception& exception) {
    error = exception.what();
  }
  anyFailed = true;
  currentSetup.reset();
  std::cerr << "yox_paint_bench: " << error << "\n";
  state.SkipWithError(error.c_str());
}

// One variant alone, timed by Google Benchmark: one iteration is one paint.
void paintVariant(benchmark::State& state, const Config& config, const Variant& variant) {
  guarded(state, [&] {
    PaintSetup& setup = setupFor(config);
    const bool comparison =
        variant.drawer == Drawer::MakeFonts || variant.drawer == Drawer::KeepFonts;
    if (comparison && !setup.samePages()) {
      state.SkipWithError("the comparison renderer does not draw the viewer's pages");
      return;
    }
    setup.prepare(variant);
    setup.draw(variant);  // the first paint after a change of variant is not timed
    for (auto _ : state) setup.draw(variant);
    state.SetLabel("position " + std::to_string(setup.positionOf(variant.position)));
  });
}

struct RatioDefinition {
  std::string counter;  // the user counter of its median
  std::string label;
  std::size_t numerator;
  std::size_t denominator;
  std::optional<Goal> goal;
};

std::size_t indexOf(const std::vector<Variant>& variants, Drawer drawer,
                    Position position) {
  for (std::size_t v = 0; v < variants.size(); ++v) {
    if (variants[v].drawer == drawer && variants[v].position == position) return v;
  }
  throw std::logic_error("no such variant");
}

std::vector<RatioDefinition> ratiosOf(const Config& config,
                                      const std::vector<Variant>& variants,
                                      bool samePages) {
  auto at = [&](Drawer drawer, Position position) {
    return indexOf(variants, drawer, position);
  };
  const std::size_t viewer0 = at(Drawer::Viewer, Position::Zero);
  const std::size_t viewerFull = at(Drawer::Viewer, Position::LastFull);
  const std::size_t viewerLargest = at(Drawer::Viewer, Position::Largest);
  const std::size_t makeFonts = at(Drawer::MakeFonts, Position::Zero);
  const std::size_t keepFonts = at(Drawer::KeepFonts, Position::Zero);

  // The goals hold for real fonts; with fixed metrics the same ratios are
  // shown for what they tell about the core alone.
  const bool realFonts = config.host == HostKind::Qt;
  auto goal = [realFonts](double limit) {
    return realFonts ? std::optional<Goal>(Goal{GoalKind::AtMost, limit}) : std::nullopt;
  };
  std::vector<RatioDefinition> ratios;
  if (realFonts) {
    const std::size_t text0 = at(Drawer::TextLowerBound, Position::Zero);
    const std::size_t floor0 = at(Drawer::Floor, Position::Zero);
    const std::size_t textFull = at(Drawer::TextLowerBound, Position::LastFull);
    const std::size_t floorFull = at(Drawer::Floor, Position::LastFull);
    ratios = {{"pos0/text", "viewer paint / text lower bound, position 0", viewer0, text0,
               Goal{GoalKind::AtMost, 0.5}},
              {"pos0/floor", "viewer paint / floor, position 0", viewer0, floor0,
               Goal{GoalKind::AtMost, 1.5}},
              {"full/text", "viewer paint / text lower bound, last full page", viewerFull,
               textFull, Goal{GoalKind::AtMost, 0.5}},
              {"full/floor", "viewer paint / floor, last full page", viewerFull,
               floorFull, Goal{GoalKind::AtMost, 1.5}}};
  }
  ratios.push_back({"largest/pos0", "largest position / position 0", viewerLargest,
                    viewer0, goal(1.1)});
  ratios.push_back(
      {"full/pos0", "last full page / position 0", viewerFull, viewer0, goal(1.1)});
  if (samePages) {
    ratios.push_back({"make/keep", "making and deleting fonts / keeping them", makeFonts,
                      keepFonts, goal(1.05)});
    ratios.push_back({"viewer/copy", "viewer / comparison renderer (both making fonts)",
                      viewer0, makeFonts, std::nullopt});
  }
  if (realFonts) {
    const std::size_t hostOnly = at(Drawer::HostReplay, Position::Zero);
    const std::size_t floor0 = at(Drawer::Floor, Position::Zero);
    ratios.push_back({"host/pos0", "host's own drawing / viewer paint, position 0",
                      hostOnly, viewer0, std::nullopt});
    ratios.push_back({"host/floor", "host's own drawing / floor, position 0", hostOnly,
                      floor0, std::nullopt});
  }
  return ratios;
}

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// How many paints make one sample of about `sampleMs`.
int calibrate(PaintSetup& setup, const Variant& variant, double sampleMs) {
  setup.prepare(variant);
  setup.draw(variant);
  int count = 0;
  const auto start = Clock::now();
  do {
    setup.draw(variant);
    ++count;
  } while (secondsOf(Clock::now() - start) < 0.05);
  const double each = secondsOf(Clock::now() - start) / count;
  return std::max(1, static_cast<int>(sampleMs / 1000.0 / each));
}

double sample(PaintSetup& setup, const Variant& variant, int batch) {
  setup.prepare(variant);
  setup.draw(variant);  // the first paint after a change of variant is not timed
  const auto start = Clock::now();
  for (int i = 0; i < batch; ++i) setup.draw(variant);
  return secondsOf(Clock::now() - start) / batch;
}

struct Outcome {
  std::string config;
  std::string label;
  Spread spread;
  std::optional<Goal> goal;
};

// What the last ratio run of a host found, printed after the benchmarks.
struct RatioReport {
  std::string details;
  std::vector<Outcome> outcomes;
};
std::vector<std::optional<RatioReport>> ratioReports(configs().size());

// The rounds of one host: each iteration of the benchmark is one round, in
// which every variant is sampled once and every ratio taken.
void paintRatios(benchmark::State& state, std::size_t configIndex,
                 const Options& options) {
  const Config& config = configs()[configIndex];
  guarded(state, [&] {
    PaintSetup& setup = setupFor(config);
    const std::vector<Variant> variants = variantsOf(config);
    const std::vector<RatioDefinition> ratios =
        ratiosOf(config, variants, setup.samePages());
    std::vector<int> batches;
    for (const Variant& variant : variants) {
      batches.push_back(calibrate(setup, variant, options.sampleMs));
    }
    std::vector<std::vector<double>> times(variants.size());
    std::vector<std::vector<double>> ratioValues(ratios.size());
    // A new order in every round, the same on every run: no variant always
    // follows the same other one and inherits the state it leaves behind.
    std::mt19937 shuffler(12345);
    std::vector<std::size_t> order(variants.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<double> t(variants.size());
    for (auto _ : state) {
      std::shuffle(order.begin(), order.end(), shuffler);
      for (const std::size_t v : order) t[v] = sample(setup, variants[v], batches[v]);
      for (std::size_t v = 0; v < variants.size(); ++v) times[v].push_back(t[v] * 1e6);
      for (std::size_t r = 0; r < ratios.size(); ++r) {
        ratioValues[r].push_back(t[ratios[r].numerator] / t[ratios[r].denominator]);
      }
    }

    RatioReport report;
    std::ostringstream out;
    out << setup.pageSummary();
    out << "  median processor time per paint, microseconds:\n";
    for (std::size_t v = 0; v < variants.size(); ++v) {
      out << "    " << setup.label(variants[v]) << ": "
          << yox::bench::describe(yox::bench::spreadOf(times[v]), 1) << "\n";
    }
    out << "  ratios (median of the per-round ratios):\n";
    for (std::size_t r = 0; r < ratios.size(); ++r) {
      Outcome outcome{config.name(), ratios[r].label,
                      yox::bench::spreadOf(ratioValues[r]), ratios[r].goal};
      out << "    " << outcome.label << ": " << yox::bench::describe(outcome.spread);
      if (outcome.goal) {
        out << "  goal " << yox::bench::describe(*outcome.goal) << ": "
            << (yox::bench::meets(outcome.spread, *outcome.goal) ? "met" : "MISSED");
      }
      out << "\n";
      state.counters[ratios[r].counter] = outcome.spread.median;
      report.outcomes.push_back(outcome);
    }
    report.details = out.str();
    state.SetLabel(std::to_string(times.front().size()) + " rounds");
    ratioReports[configIndex] = std::move(report);
  });
}

void registerBenchmarks(const Options& options) {
  for (std::size_t c = 0; c < configs().size(); ++c) {
    const Config& config = configs()[c];
    benchmark::RegisterBenchmark(
        ("BM_PaintRatios/" + config.key()).c_str(),
        [c, options](benchmark::State& state) { paintRatios(state, c, options); })
        ->Iterations(options.rounds)
        ->Unit(benchmark::kMillisecond);
    for (const Variant& variant : variantsOf(config)) {
      benchmark::RegisterBenchmark(benchmarkName(config, variant).c_str(),
                                   [config, variant](benchmark::State& state) {
                                     paintVariant(state, config, variant);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

// The figures behind the goals, and the goals, after the benchmarks' own
// report: the same table whatever the benchmarks' output format.
void printRatioReports(std::ostream& out, const Options& options) {
  bool any = false;
  for (std::size_t c = 0; c < configs().size(); ++c) {
    if (!ratioReports[c]) continue;
    if (!any) {
      out << "\nbench document: " << document().size() << " bytes; " << options.rounds
          << " rounds, samples of about " << options.sampleMs << " ms\n";
    }
    any = true;
    out << "\n== " << configs()[c].name() << "\n" << ratioReports[c]->details;
  }
  if (!any) {
    std::cerr << "yox_paint_bench: no BM_PaintRatios ran; no goal was checked\n";
    return;
  }
  out << "\n== summary (goals)\n";
  int missed = 0;
  for (const auto& report : ratioReports) {
    if (!report) continue;
    for (const Outcome& outcome : report->outcomes) {
      if (!outcome.goal) continue;
      if (!yox::bench::meets(outcome.spread, *outcome.goal)) ++missed;
      out << yox::bench::goalLine(outcome.label, outcome.spread, *outcome.goal,
                                  outcome.config)
          << "\n";
    }
  }
  out << "  " << missed << " goal(s) missed\n";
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
int profile(const Options& options) {
  static constexpr std::pair<std::string_view, Drawer> names[] = {
      {"viewer", Drawer::Viewer},        {"make-fonts", Drawer::MakeFonts},
      {"keep-fonts", Drawer::KeepFonts}, {"text", Drawer::TextLowerBound},
      {"floor", Drawer::Floor},          {"host", Drawer::HostReplay}};
  const auto found = std::find_if(std::begin(names), std::end(names), [&](const auto& n) {
    return n.first == *options.profile;
  });
  if (found == std::end(names)) {
    std::cerr << "yox_paint_bench: no variant " << *options.profile << "\n";
    return 2;
  }
  PaintSetup setup({HostKind::Qt, options.profileSize}, document());
  const Variant variant{found->second, Position::Zero};
  setup.prepare(variant);
  for (int i = 0; i < options.profilePaints; ++i) setup.draw(variant);
  return 0;
}

// The bench's own options, left over once Google Benchmark has taken its
// --benchmark_... flags; "--rounds N" and "--rounds=N" alike.
std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string value;
    if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return std::nullopt;
    }
    if (arg == "--rounds") {
      options.rounds = std::max(1, std::atoi(value.c_str()));
    } else if (arg == "--sample-ms") {
      options.sampleMs = std::max(0.1, std::atof(value.c_str()));
    } else if (arg == "--profile") {
      options.profile = value;
    } else if (arg == "--paints") {
      options.profilePaints = std::max(1, std::atoi(value.c_str()));
    } else if (arg == "--size") {
      int width = 0, height = 0;
      if (std::sscanf(value.c_str(), "%dx%d", &width, &height) != 2 || width < 1 ||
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

void printUsage() {
  std::cerr << "usage: yox_paint_bench [--rounds N] [--sample-ms MS] [--benchmark_...]\n"
               "       yox_paint_bench --profile "
               "viewer|make-fonts|keep-fonts|text|floor|host [--size WxH] "
               "[--paints N]\n";
}

void printHelp() {
  benchmark::PrintDefaultHelp();
  printUsage();
}

// Where the bench's own table goes: after the benchmarks' report on
// standard output when that report is the console's, else on standard
// error, so that a JSON or CSV report on standard output stays readable.
bool consoleFormat(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    constexpr std::string_view flag = "--benchmark_format=";
    if (arg.substr(0, flag.size()) == flag) return arg.substr(flag.size()) == "console";
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool console = consoleFormat(argc, argv);
  benchmark::Initialize(&argc, argv, printHelp);
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    printUsage();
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
  qtArgv = argv;
  QApplication application(qtArgc, qtArgv);

  if (options->profile) {
    try {
      return profile(*options);
    } catch (const ProgramEnded& ended) {
      std::cerr << "yox_paint_bench: the viewer ended with status " << ended.status
                << "\n";
    } catch (const std::exception& error) {
      std::cerr << "yox_paint_bench: " << error.what() << "\n";
    }
    return 1;
  }

  benchmark::AddCustomContext("bench document",
                              std::to_string(document().size()) + " bytes");
  benchmark::AddCustomContext("ratio rounds", std::to_string(options->rounds));
  std::ostringstream sampleMs;
  sampleMs << "about " << options->sampleMs << " ms";
  benchmark::AddCustomContext("ratio sample", sampleMs.str());
  registerBenchmarks(*options);
  benchmark::RunSpecifiedBenchmarks();
  currentSetup.reset();
  benchmark::Shutdown();
  printRatioReports(console ? std::cout : std::cerr, *options);
  return anyFailed ? 1 : 0;
}
