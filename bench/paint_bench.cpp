// yox_paint_bench: how fast the viewer paints a page, as ratios against
// references drawn in the same process and the same rounds, run by Google
// Benchmark.
//
// Every variant (the viewer's paint at each client size, scroll position
// and kind of metrics, the two references, the host's own drawing) is a
// benchmark of its own: BM_ViewerPaint/640x480/fonts/pos0 and the like. The
// goals are held against BM_PaintRatio/<size>/<metrics>/<a>_<b>: one
// iteration of it is one round, which times a batch of paints of variant a
// and one of variant b, in an order that alternates from round to round,
// and takes their ratio as the counter "ratio"; absolute times on a shared
// machine drift far more than ratios taken side by side. The rounds are
// Google Benchmark's repetitions (61 unless --benchmark_repetitions says
// otherwise), interleaved at random with the other benchmarks that run, and
// the goals are held against the median of the ratio over them.
//
// Only one host can run the viewer at a time, so a run that mixes hosts
// starts the viewer again whenever the host changes; scripts/bench.sh runs
// each host in a process of its own (--benchmark_filter=/640x480/fonts/).
#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_document.h"
#include "goal_report.h"
#include "page_references.h"
#include "platform/core.h"
#include "platform/headless/headless_host.h"
#include "platform/qt/qt_host.h"
#include "platform/user.h"
#include "render/render_state.h"
#include "render/text_style.h"
#include "shell/main_window.h"
#include "shell/one_page.h"
#include "testing/fresh_process.h"
#include "testing/page_trace.h"

namespace {

using namespace win16;
using yox::testing::PageTrace;

// A sample of a ratio's round: a batch of paints of about this much of the
// thread's own processor time, the batch size found once per variant.
constexpr double PAINT_SAMPLE_SECONDS = 0.003;
// How long each repetition of a single variant paints.
constexpr double PAINT_VARIANT_SECONDS = 0.02;

// The thread's own processor time: other processes of a shared machine that
// take the processor away from the bench do not count, as wall time would
// count them.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum class HostKind { Qt, Headless };

struct Config {
  HostKind host;
  platform::ClientSize size;
  // "640x480/fonts": the part of every benchmark name that names the host.
  std::string key() const {
    return std::to_string(size.width) + "x" + std::to_string(size.height) + "/" +
           (host == HostKind::Qt ? "fonts" : "fixed");
  }
  std::string name() const {
    return std::string(host == HostKind::Qt ? "Qt host, real fonts off screen"
                                            : "headless host, fixed metrics") +
           ", " + std::to_string(size.width) + "x" + std::to_string(size.height);
  }
  bool operator==(const Config& other) const { return key() == other.key(); }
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

// Where the bench document lies while the bench runs; the viewer loads it
// from there as it loads any document.
std::string documentPath;

// Qt's own arguments, kept for every host made in the run.
int qtArgc = 1;
char** qtArgv = nullptr;

std::unique_ptr<platform::Host> makeHost(const Config& config) {
  if (config.host == HostKind::Headless) {
    return std::make_unique<platform::headless::HeadlessHost>(
        platform::headless::HeadlessOptions::forClient(config.size));
  }
  platform::qt::QtHostOptions options;
  options.offscreen = true;
  options.clientSize = config.size;
  options.messageBoxes = platform::qt::MessageBoxOutput::StandardError;
  options.metricFonts = platform::qt::MetricFonts::Ensure;
  return platform::qt::makeQtHost(qtArgc, qtArgv, options);
}

// The viewer, started on its host as yoxrender starts it, with the bench
// document loaded. A run-time error ends the bench as it ends the viewer,
// with the error's text on standard error and its status.
class BenchViewer {
 public:
  explicit BenchViewer(std::unique_ptr<platform::Host> host) {
    yox::testing::startFreshProcess(std::move(host), yox::testing::ProgramEnd::ByHost);
    yox::startViewer(documentPath);
  }
  ~BenchViewer() { yox::testing::endFreshProcess(); }
  BenchViewer(const BenchViewer&) = delete;
  BenchViewer& operator=(const BenchViewer&) = delete;

  void scrollTo(INT position) {
    yox::scrollToLine(static_cast<std::int16_t>(position));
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
  PageTrace tracedPaint() {
    std::ostringstream out;
    platform::setTrace(&out);
    paint();
    platform::setTrace(nullptr);
    return yox::testing::parsePageTrace(out.str());
  }
};

LOGFONT baseLogFont() {
  LOGFONT lf;
  std::memcpy(&lf, &yox::baseStyle, offsetof(LOGFONT, lfFaceName));
  std::memcpy(lf.lfFaceName, yox::baseStyle.lfFaceName, sizeof lf.lfFaceName);
  return lf;
}

enum class Position { Zero, LastFull, Largest };
// ViewerRead is the viewer's paint while an assistive technology listens:
// the host then gathers the page's text for it.
enum class Drawer { Viewer, TextLowerBound, Floor, HostReplay, ViewerRead };

struct Variant {
  Drawer drawer;
  Position position;
  bool operator<(const Variant& other) const {
    return std::pair(drawer, position) < std::pair(other.drawer, other.position);
  }
};

// "pos0", "lastfull", "largest": the tail of a variant's benchmark name.
std::string positionName(Position position) {
  static constexpr const char* names[] = {"pos0", "lastfull", "largest"};
  return names[static_cast<int>(position)];
}

std::string benchmarkName(const Config& config, const Variant& variant) {
  static constexpr const char* drawers[] = {"BM_ViewerPaint", "BM_TextLowerBound",
                                            "BM_GlyphRunFloor", "BM_HostReplay",
                                            "BM_ViewerPaintRead"};
  return std::string(drawers[static_cast<int>(variant.drawer)]) + "/" + config.key() +
         "/" + positionName(variant.position);
}

// Every variant of a host. The references and the host's own drawing exist
// only where fonts are real.
std::vector<Variant> variantsOf(const Config& config) {
  std::vector<Variant> variants = {{Drawer::Viewer, Position::Zero},
                                   {Drawer::Viewer, Position::LastFull},
                                   {Drawer::Viewer, Position::Largest}};
  if (config.host == HostKind::Qt) {
    variants.insert(variants.end(), {{Drawer::TextLowerBound, Position::Zero},
                                     {Drawer::Floor, Position::Zero},
                                     {Drawer::TextLowerBound, Position::LastFull},
                                     {Drawer::Floor, Position::LastFull},
                                     {Drawer::HostReplay, Position::Zero},
                                     {Drawer::ViewerRead, Position::Zero}});
  }
  return variants;
}

// One host with the viewer on it, the pages it draws at the positions that
// are measured, and the references made from those pages. Made when the
// first benchmark of the host runs and kept while the benchmarks that
// follow are of the same host.
class PaintSetup {
 public:
  explicit PaintSetup(const Config& config) : config_(config), viewer_(makeHost(config)) {
    largest_ = viewer_.largestPosition();
    // The largest position whose page still reaches the bottom of the client
    // area: the farthest the page search goes with a full page to draw.
    lastFull_ = largest_;
    PageTrace lastFullPage;
    while (lastFull_ > 0) {
      viewer_.scrollTo(lastFull_);
      lastFullPage = viewer_.tracedPaint();
      if (lastFullPage.reachesBottom()) break;
      --lastFull_;
    }
    viewer_.scrollTo(0);
    const PageTrace page0 = viewer_.tracedPaint();
    if (config.host == HostKind::Qt) {
      references0_ = std::make_unique<yox::bench::PageReferences>(page0, baseLogFont());
      referencesFull_ =
          std::make_unique<yox::bench::PageReferences>(lastFullPage, baseLogFont());
      replay0_ = std::make_unique<yox::bench::HostReplay>(page0);
    }
  }

  const Config& config() const { return config_; }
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

  // Untimed: what a variant needs before its paints (the viewer's scroll
  // position; the references draw pages of their own), and one paint, as
  // the first paint after a change of variant warms what the variant uses.
  void prepare(const Variant& variant) {
    const bool viewer =
        variant.drawer == Drawer::Viewer || variant.drawer == Drawer::ViewerRead;
    // Qt tells the host when a reader starts or stops listening, as its
    // accessibility bridge does.
    if (viewer) QAccessible::setActive(variant.drawer == Drawer::ViewerRead);
    if (viewer) viewer_.scrollTo(positionOf(variant.position));
    draw(variant);
  }

  // One paint. Never inlined, so that a profiler can count the paints and
  // collect within them alone (valgrind --tool=callgrind
  // --toggle-collect='*PaintSetup::draw*').
  [[gnu::noinline]] void draw(const Variant& variant) {
    const bool zero = variant.position == Position::Zero;
    switch (variant.drawer) {
      case Drawer::Viewer:
      case Drawer::ViewerRead:
        viewer_.paint();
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

  // Seconds of processor time per paint over a sample of about
  // PAINT_SAMPLE_SECONDS.
  double sample(const Variant& variant) {
    prepare(variant);
    const int paints = batchOf(variant);
    const double start = threadSeconds();
    for (int i = 0; i < paints; ++i) draw(variant);
    return (threadSeconds() - start) / paints;
  }

 private:
  int batchOf(const Variant& variant) {
    int& batch = batches_[variant];
    if (batch == 0) {
      int paints = 0;
      const double start = threadSeconds();
      do {
        draw(variant);
        ++paints;
      } while (threadSeconds() - start < 0.05);
      const double each = (threadSeconds() - start) / paints;
      batch = std::max(1, static_cast<int>(PAINT_SAMPLE_SECONDS / each));
    }
    return batch;
  }

  Config config_;
  BenchViewer viewer_;
  INT largest_ = 0;
  INT lastFull_ = 0;
  std::map<Variant, int> batches_;
  // Declared after the viewer, so gone before the viewer's platform is.
  std::unique_ptr<yox::bench::PageReferences> references0_;
  std::unique_ptr<yox::bench::PageReferences> referencesFull_;
  std::unique_ptr<yox::bench::HostReplay> replay0_;
};

// The one host alive; a benchmark of another host replaces it.
std::unique_ptr<PaintSetup> currentSetup;

// A benchmark whose set-up or paint throws is reported as failed, and the
// host it left behind is not reused.
void guarded(benchmark::State& state, const Config& config,
             const std::function<void(PaintSetup&)>& body) {
  try {
    if (!currentSetup || !(currentSetup->config() == config)) {
      currentSetup.reset();
      currentSetup = std::make_unique<PaintSetup>(config);
    }
    body(*currentSetup);
  } catch (const std::exception& error) {
    currentSetup.reset();
    yox::bench::failBenchmark(state, error.what());
  }
}

// One variant alone, timed by Google Benchmark: one iteration is one paint.
void paintVariant(benchmark::State& state, const Config& config, const Variant& variant) {
  guarded(state, config, [&](PaintSetup& setup) {
    setup.prepare(variant);
    for (auto _ : state) setup.draw(variant);
    state.SetLabel("position " + std::to_string(setup.positionOf(variant.position)));
  });
}

struct Ratio {
  std::string name;  // "pos0_floor": the tail of the benchmark's name
  std::string label;
  Variant numerator;
  Variant denominator;
  std::optional<double> atMost;  // the goal, where there is one
};

std::vector<Ratio> ratiosOf(const Config& config) {
  constexpr Variant viewer0{Drawer::Viewer, Position::Zero};
  constexpr Variant viewerFull{Drawer::Viewer, Position::LastFull};
  constexpr Variant viewerLargest{Drawer::Viewer, Position::Largest};
  constexpr Variant floor0{Drawer::Floor, Position::Zero};
  // The goals hold for real fonts; with fixed metrics the same ratios are
  // shown for what they tell about the core alone.
  const bool realFonts = config.host == HostKind::Qt;
  const auto goal = [&](double limit) {
    return realFonts ? std::optional<double>(limit) : std::nullopt;
  };
  std::vector<Ratio> ratios;
  if (realFonts) {
    ratios = {{"pos0_text",
               "viewer paint / text lower bound, position 0",
               viewer0,
               {Drawer::TextLowerBound, Position::Zero},
               0.5},
              {"pos0_floor", "viewer paint / floor, position 0", viewer0, floor0, 1.25},
              {"full_text",
               "viewer paint / text lower bound, last full page",
               viewerFull,
               {Drawer::TextLowerBound, Position::LastFull},
               0.5},
              {"full_floor",
               "viewer paint / floor, last full page",
               viewerFull,
               {Drawer::Floor, Position::LastFull},
               1.25}};
  }
  ratios.push_back({"largest_pos0", "largest position / position 0", viewerLargest,
                    viewer0, goal(1.1)});
  ratios.push_back(
      {"full_pos0", "last full page / position 0", viewerFull, viewer0, goal(1.1)});
  if (realFonts) {
    constexpr Variant host0{Drawer::HostReplay, Position::Zero};
    ratios.push_back({"host_pos0", "host's own drawing / viewer paint, position 0", host0,
                      viewer0, std::nullopt});
    ratios.push_back({"host_floor", "host's own drawing / floor, position 0", host0,
                      floor0, std::nullopt});
    ratios.push_back({"reader_pos0",
                      "viewer paint with a reader listening / without",
                      {Drawer::ViewerRead, Position::Zero},
                      viewer0,
                      1.1});
  }
  return ratios;
}

std::string ratioBenchmarkName(const Config& config, const Ratio& ratio) {
  return "BM_PaintRatio/" + config.key() + "/" + ratio.name;
}

// One round of a ratio: a sample of each of its two variants, the order
// alternating from round to round, so that neither always runs on what the
// other leaves behind.
void paintRatio(benchmark::State& state, const Config& config, const Ratio& ratio,
                int& rounds) {
  guarded(state, config, [&](PaintSetup& setup) {
    for (auto _ : state) {
      double numerator = 0, denominator = 0;
      if (rounds++ % 2 == 0) {
        numerator = setup.sample(ratio.numerator);
        denominator = setup.sample(ratio.denominator);
      } else {
        denominator = setup.sample(ratio.denominator);
        numerator = setup.sample(ratio.numerator);
      }
      state.counters["ratio"] = numerator / denominator;
      state.counters["a_us"] = numerator * 1e6;
      state.counters["b_us"] = denominator * 1e6;
    }
  });
}

std::vector<yox::bench::Goal> registerBenchmarks() {
  std::vector<yox::bench::Goal> goals;
  for (const Config& config : configs()) {
    for (const Variant& variant : variantsOf(config)) {
      yox::bench::withQuartiles(
          benchmark::RegisterBenchmark(benchmarkName(config, variant).c_str(),
                                       [config, variant](benchmark::State& state) {
                                         paintVariant(state, config, variant);
                                       }))
          ->MinTime(PAINT_VARIANT_SECONDS)
          ->Unit(benchmark::kMicrosecond);
    }
    for (const Ratio& ratio : ratiosOf(config)) {
      const std::string name = ratioBenchmarkName(config, ratio);
      yox::bench::withQuartiles(
          benchmark::RegisterBenchmark(
              name.c_str(),
              [config, ratio, rounds = 0](benchmark::State& state) mutable {
                paintRatio(state, config, ratio, rounds);
              }))
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
      if (ratio.atMost) {
        goals.push_back({name, "ratio", ratio.label, yox::bench::GoalKind::AtMost,
                         *ratio.atMost, config.name()});
      }
    }
  }
  return goals;
}

void quietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // The offscreen platform has no window manager; it says so for every
  // window, which is no news here.
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (text.contains(QLatin1String("This plugin does not support"))) return;
  std::cerr << "Qt: " << text.toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir work;
  if (!work.isValid()) {
    std::cerr << "yox_paint_bench: cannot make a temporary directory\n";
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.path()));
  }
  documentPath =
      QFile::encodeName(work.filePath(QStringLiteral("bench.yox"))).toStdString();
  {
    std::ofstream out(documentPath, std::ios::binary);
    out << yox::bench::benchDocument();
    out.close();
    if (!out) {
      std::cerr << "yox_paint_bench: cannot write " << documentPath << "\n";
      return 1;
    }
  }
  qInstallMessageHandler(quietQt);
  qtArgv = argv;
  QApplication application(qtArgc, qtArgv);

  benchmark::AddCustomContext(
      "bench document", std::to_string(yox::bench::BENCH_DOCUMENT_BYTES) + " bytes");
  const std::vector<yox::bench::Goal> goals = registerBenchmarks();
  const int status = yox::bench::runBenchmarks(
      argc, argv,
      {"--benchmark_repetitions=61", "--benchmark_enable_random_interleaving=true",
       "--benchmark_display_aggregates_only=true"},
      goals);
  currentSetup.reset();
  return status;
}
