// yox_render_bench: the whole command `yoxrender -o page.png` against the
// floor (yox_render_floor: the same libraries, font files, glyph positions,
// image size and encoder settings, and nothing else), run in turn. Three
// pages of the bench document: the first page and the last full page at
// 640x480, and the first page as `--thumbnail 256`. One iteration of
// BM_RenderRatio/<page> is one round that runs both commands, in an order
// that alternates from round to round, and takes the ratio of their times;
// the rounds are Google Benchmark's repetitions (21 unless
// --benchmark_repetitions says otherwise), interleaved at random across the
// three pages, and the goals are held against the medians of the ratios.
//
//   yox_render_bench --yoxrender PATH --floor PATH --document DOC --work DIR
//                    [--benchmark_...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "command_options.h"
#include "floor_plan.h"
#include "goal_report.h"
#include "page_plan.h"
#include "png_size.h"
#include "process_measure.h"
#include "side_by_side.h"
#include "testing/page_trace.h"

namespace {

using yox::bench::CommandRun;
using yox::testing::PageTrace;

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr int kThumbnailSize = 256;

struct Options {
  std::string yoxrender, floor, document, work;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) throw std::runtime_error("cannot read " + path);
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

struct Page {
  std::string name;                  // the tail of the benchmark's name
  std::vector<std::string> options;  // yoxrender's, before -o
  std::string plan;                  // the floor's plan file
  double scale = 1;
  int width = kClientWidth, height = kClientHeight;  // of the image
};

class Runner {
 public:
  explicit Runner(const Options& options) : options_(options) {}

  // The traces of the pages, read and made into plans before any timing.
  std::vector<Page> preparePages() {
    const PageTrace first = traced({});
    // The largest position whose page still reaches the bottom: the scroll
    // bar keeps a position beyond the document at its last line.
    int position = traced({"--scroll", "32767"}).scroll;
    PageTrace last;
    for (; position > 0; --position) {
      last = traced({"--scroll", std::to_string(position)});
      if (last.reachesBottom()) break;
    }
    const std::string firstPlan = options_.work + "/render-first.plan";
    const std::string lastPlan = options_.work + "/render-last.plan";
    writeFile(firstPlan, yox::bench::writeFloorPlan(yox::bench::floorPlanOf(first)));
    writeFile(lastPlan, yox::bench::writeFloorPlan(yox::bench::floorPlanOf(last)));
    const double thumbnailScale = static_cast<double>(kThumbnailSize) / kClientWidth;
    return {{"first", {}, firstPlan, 1.0},
            {"last", {"--scroll", std::to_string(last.scroll)}, lastPlan, 1.0},
            {"thumbnail256",
             {"--thumbnail", std::to_string(kThumbnailSize)},
             firstPlan,
             thumbnailScale,
             kThumbnailSize,
             kThumbnailSize * kClientHeight / kClientWidth}};
  }

  CommandRun yoxrender(const Page& page) {
    const std::string out = options_.work + "/render-yoxrender-" + page.name + ".png";
    std::filesystem::remove(out);
    std::vector<std::string> argv = {options_.yoxrender};
    argv.insert(argv.end(), page.options.begin(), page.options.end());
    argv.insert(argv.end(), {"-o", out, options_.document});
    const CommandRun run = yox::bench::runMeasured(
        argv, {"DISPLAY="}, options_.work + "/render-yoxrender-" + page.name + ".log");
    check("yoxrender", run, out, page);
    return run;
  }

  CommandRun floor(const Page& page) {
    const std::string out = options_.work + "/render-floor-" + page.name + ".png";
    std::filesystem::remove(out);
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.17g", page.scale);
    const CommandRun run =
        yox::bench::runMeasured({options_.floor, page.plan, out, scale}, {"DISPLAY="},
                                options_.work + "/render-floor-" + page.name + ".log");
    check("yox_render_floor", run, out, page);
    return run;
  }

  void checkSamePicture(const Page& page) const {
    if (readFile(options_.work + "/render-yoxrender-" + page.name + ".png") !=
        readFile(options_.work + "/render-floor-" + page.name + ".png")) {
      throw std::runtime_error("the floor's " + page.name +
                               " page differs from yoxrender's");
    }
  }

 private:
  PageTrace traced(const std::vector<std::string>& extra) {
    const std::string trace = options_.work + "/render-page.trace";
    std::vector<std::string> argv = {options_.yoxrender, "--trace", trace};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(options_.document);
    const CommandRun run =
        yox::bench::runMeasured(argv, {"DISPLAY="}, options_.work + "/render-trace.log");
    if (run.status != 0) throw std::runtime_error("yoxrender --trace failed");
    return yox::testing::parsePageTrace(readFile(trace));
  }

  static void check(const char* what, const CommandRun& run, const std::string& png,
                    const Page& page) {
    const auto [width, height] = yox::bench::pngSize(png);
    if (run.status != 0 || width != page.width || height != page.height) {
      throw std::runtime_error(std::string(what) + " did not write the " + page.name +
                               " page (status " + std::to_string(run.status) + ", " +
                               std::to_string(width) + "x" + std::to_string(height) +
                               ")");
    }
  }

  const Options& options_;
};

void renderRatio(benchmark::State& state, Runner& runner, const Page& page, int& rounds) {
  for (auto _ : state) {
    CommandRun yox, floor;
    try {
      std::tie(yox, floor) = yox::bench::runSideBySide(
          rounds, [&] { return runner.yoxrender(page); },
          [&] { return runner.floor(page); });
    } catch (const std::exception& error) {
      yox::bench::failBenchmark(state, error.what());
      break;
    }
    yox::bench::recordSideBySide(state, "yoxrender", yox, "floor", floor);
    state.counters["ratio"] = yox.seconds / floor.seconds;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!yox::bench::takePathOptions(argc, argv,
                                   {{"--yoxrender", &options.yoxrender},
                                    {"--floor", &options.floor},
                                    {"--document", &options.document},
                                    {"--work", &options.work}})) {
    std::cerr << "usage: yox_render_bench --yoxrender PATH --floor PATH --document DOC "
                 "--work DIR [--benchmark_...]\n";
    return 2;
  }
  Runner runner(options);
  std::vector<Page> pages;
  // One untimed run of each fills the file caches, and shows that the floor
  // draws the very page that yoxrender draws.
  try {
    pages = runner.preparePages();
    for (const Page& page : pages) {
      runner.yoxrender(page);
      runner.floor(page);
      runner.checkSamePicture(page);
    }
  } catch (const std::exception& error) {
    std::cerr << "yox_render_bench: " << error.what() << "\n";
    return 1;
  }
  std::vector<int> rounds(pages.size(), 0);
  std::vector<yox::bench::Goal> goals;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string name = "BM_RenderRatio/" + pages[i].name;
    yox::bench::withQuartiles(benchmark::RegisterBenchmark(
                                  name.c_str(),
                                  [&runner, &pages, &rounds, i](benchmark::State& state) {
                                    renderRatio(state, runner, pages[i], rounds[i]);
                                  }))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    goals.push_back({name, "ratio", "yoxrender / floor, " + pages[i].name,
                     yox::bench::GoalKind::AtMost, 1.2,
                     "bench document, 640x480, whole commands"});
  }
  return yox::bench::runBenchmarks(
      argc, argv,
      {"--benchmark_repetitions=21", "--benchmark_enable_random_interleaving=true",
       "--benchmark_display_aggregates_only=true"},
      goals);
}
