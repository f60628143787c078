// yox_startup_bench: how long the viewer takes from the start of its process
// to its first page on the screen, and how much memory it holds by then,
// against a bare Qt window that paints once, both run in turn under the
// same X server. One iteration of BM_StartUp is one round that runs both and
// takes the ratios as counters; the rounds are Google Benchmark's
// repetitions (41 unless --benchmark_repetitions says otherwise), and the
// goals are held against the medians of the ratios.
//
//   yox_startup_bench --viewer PATH --bare PATH --document PATH --work DIR
//                     [--benchmark_...]
#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <vector>

#include "command_options.h"
#include "first_present.h"
#include "goal_report.h"
#include "side_by_side.h"

namespace {

struct Options {
  std::string viewer, bare, document, work;
};

void startUp(benchmark::State& state, const Options& options,
             yox::bench::PresentWatcher& watcher, int& rounds) {
  const std::vector<std::string> viewer = {options.viewer, options.document};
  const std::vector<std::string> bare = {options.bare};
  const std::string viewerLog = options.work + "/startup-viewer.log";
  const std::string bareLog = options.work + "/startup-bare.log";
  for (auto _ : state) {
    const auto [v, b] = yox::bench::runSideBySide(
        rounds, [&] { return watcher.run(viewer, viewerLog); },
        [&] { return watcher.run(bare, bareLog); });
    if (!v.presented || !b.presented) {
      yox::bench::failBenchmark(state, "no first page shown; see " + options.work);
      break;
    }
    yox::bench::recordSideBySide(state, "viewer", v, "bare", b);
    state.counters["time_ratio"] = v.seconds / b.seconds;
    state.counters["memory_ratio"] =
        static_cast<double>(v.peakResidentKb) / static_cast<double>(b.peakResidentKb);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!yox::bench::takePathOptions(argc, argv,
                                   {{"--viewer", &options.viewer},
                                    {"--bare", &options.bare},
                                    {"--document", &options.document},
                                    {"--work", &options.work}})) {
    std::cerr << "usage: yox_startup_bench --viewer PATH --bare PATH --document PATH "
                 "--work DIR [--benchmark_...]\n";
    return 2;
  }
  try {
    yox::bench::PresentWatcher watcher;
    // One untimed run of each fills the file caches. (Google Benchmark's
    // warm-up does not go with a fixed count of iterations.)
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{options.viewer, options.document},
          std::vector<std::string>{options.bare}}) {
      if (!watcher.run(command, options.work + "/startup-warm.log").presented) {
        std::cerr << "yox_startup_bench: " << command[0] << " showed no first page; see "
                  << options.work << "\n";
        return 1;
      }
    }
    int rounds = 0;
    yox::bench::withQuartiles(
        benchmark::RegisterBenchmark(
            "BM_StartUp",
            [&](benchmark::State& state) { startUp(state, options, watcher, rounds); }))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const std::string context = "start-up under Xvfb 1024x768";
    return yox::bench::runBenchmarks(
        argc, argv,
        {"--benchmark_repetitions=41", "--benchmark_display_aggregates_only=true"},
        {{"BM_StartUp", "time_ratio", "start-up time, viewer / bare window",
          yox::bench::GoalKind::AtMost, 1.25, context},
         {"BM_StartUp", "memory_ratio", "peak memory, viewer / bare window",
          yox::bench::GoalKind::AtMost, 1.25, context}});
  } catch (const std::exception& error) {
    std::cerr << "yox_startup_bench: " << error.what() << "\n";
    return 1;
  }
}
