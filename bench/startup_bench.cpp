// yox_startup_bench: how long the viewer takes from the start of its process
// to its first page on the screen, and how much memory it holds by then,
// against a bare Qt window that paints once, both run in turn under the
// same X server, round after round. The ratio of each round is taken, and
// the median of the ratios reported.
//
//   yox_startup_bench --viewer PATH --bare PATH --document PATH --work DIR
//                     [--rounds N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command_options.h"
#include "first_present.h"
#include "round_stats.h"

namespace {

using yox::bench::Goal;
using yox::bench::GoalKind;

struct Options {
  std::string viewer, bare, document, work;
  int rounds = 25;
};

bool parse(int argc, char** argv, Options& options) {
  return yox::bench::parsePathOptions(argc, argv,
                                      {{"--viewer", &options.viewer},
                                       {"--bare", &options.bare},
                                       {"--document", &options.document},
                                       {"--work", &options.work}},
                                      options.rounds);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: yox_startup_bench --viewer PATH --bare PATH --document PATH "
                 "--work DIR [--rounds N]\n";
    return 2;
  }
  try {
    yox::bench::PresentWatcher watcher;
    const std::vector<std::string> viewer = {options.viewer, options.document};
    const std::vector<std::string> bare = {options.bare};
    const std::string viewerLog = options.work + "/startup-viewer.log";
    const std::string bareLog = options.work + "/startup-bare.log";

    // One untimed round fills the file caches for both.
    for (const auto* command : {&viewer, &bare}) {
      const yox::bench::FirstPresent warm =
          watcher.run(*command, command == &viewer ? viewerLog : bareLog);
      if (!warm.presented) {
        std::cerr << "yox_startup_bench: " << (*command)[0]
                  << " showed no first page; see " << options.work << "\n";
        return 1;
      }
    }

    std::vector<double> viewerTimes, bareTimes, timeRatios, viewerKb, bareKb,
        memoryRatios;
    for (int round = 0; round < options.rounds; ++round) {
      yox::bench::FirstPresent v, b;
      // The order alternates, so that neither always runs on a machine the
      // other has just warmed or loaded.
      if (round % 2 == 0) {
        v = watcher.run(viewer, viewerLog);
        b = watcher.run(bare, bareLog);
      } else {
        b = watcher.run(bare, bareLog);
        v = watcher.run(viewer, viewerLog);
      }
      if (!v.presented || !b.presented) {
        std::cerr << "yox_startup_bench: round " << round << ": no first page shown\n";
        return 1;
      }
      viewerTimes.push_back(v.seconds * 1000);
      bareTimes.push_back(b.seconds * 1000);
      timeRatios.push_back(v.seconds / b.seconds);
      viewerKb.push_back(static_cast<double>(v.peakResidentKb));
      bareKb.push_back(static_cast<double>(b.peakResidentKb));
      memoryRatios.push_back(static_cast<double>(v.peakResidentKb) /
                             static_cast<double>(b.peakResidentKb));
    }

    std::cout << "\n== start-up under Xvfb: process start to the first page shown\n";
    std::cout << "  milliseconds:\n    viewer: "
              << yox::bench::describe(yox::bench::spreadOf(viewerTimes), 1)
              << "\n    bare Qt window: "
              << yox::bench::describe(yox::bench::spreadOf(bareTimes), 1) << "\n";
    std::cout << "  peak resident memory, KiB:\n    viewer: "
              << yox::bench::describe(yox::bench::spreadOf(viewerKb), 0)
              << "\n    bare Qt window: "
              << yox::bench::describe(yox::bench::spreadOf(bareKb), 0) << "\n";
    std::cout << "  ratios (median of the per-round ratios):\n";
    yox::bench::report(
        "start-up under Xvfb 1024x768",
        {{"start-up time, viewer / bare window", yox::bench::spreadOf(timeRatios),
          Goal{GoalKind::AtMost, 1.3}},
         {"peak memory, viewer / bare window", yox::bench::spreadOf(memoryRatios),
          Goal{GoalKind::AtMost, 1.25}}});
  } catch (const std::exception& error) {
    std::cerr << "yox_startup_bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
