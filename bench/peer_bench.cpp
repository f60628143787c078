// yox_peer_bench: the whole command `yoxrender -o page.png` for the first
// 640x480 page of the bench document, against headless Chromium taking a
// 640x480 screenshot of an equivalent HTML page, run in turn. One iteration
// of BM_Peer is one round that runs both and takes the speed-up and the
// memory of yoxrender against Chromium's largest process as counters; the
// rounds are Google Benchmark's repetitions (21 unless
// --benchmark_repetitions says otherwise), and the goals are held against
// the medians of the ratios.
//
//   yox_peer_bench --yoxrender PATH --document DOC --html PAGE.html
//                  --chromium PATH --work DIR [--benchmark_...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_options.h"
#include "goal_report.h"
#include "process_measure.h"

namespace {

using yox::bench::CommandRun;

struct Options {
  std::string yoxrender, document, html, chromium, work;
};

// Width and height from a PNG file's header; 0 x 0 when it is no PNG.
std::pair<int, int> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) |
           header[at + 3];
  };
  return {be32(16), be32(20)};
}

class Runner {
 public:
  explicit Runner(const Options& options) : options_(options) {}

  CommandRun yoxrender() {
    const std::string out = options_.work + "/peer-yoxrender.png";
    std::filesystem::remove(out);
    const CommandRun run =
        yox::bench::runMeasured({options_.yoxrender, "-o", out, options_.document},
                                {"DISPLAY="}, options_.work + "/peer-yoxrender.log");
    check("yoxrender", run, out);
    return run;
  }

  CommandRun chromium() {
    const std::string out = options_.work + "/peer-chromium.png";
    std::filesystem::remove(out);
    // A fresh profile for every run, made before the clock starts.
    std::string profile = options_.work + "/chromium-profile-XXXXXX";
    if (mkdtemp(profile.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::vector<std::string> argv = {options_.chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-quic",
                                     "--user-data-dir=" + profile};
    // Chromium's sandbox refuses to run as root.
    if (geteuid() == 0) argv.push_back("--no-sandbox");
    argv.insert(argv.end(), {"--hide-scrollbars", "--window-size=640,480",
                             "--screenshot=" + out, "file://" + options_.html});
    const CommandRun run =
        yox::bench::runMeasured(argv, {"DISPLAY="}, options_.work + "/peer-chromium.log");
    std::filesystem::remove_all(profile);
    check("chromium", run, out);
    return run;
  }

 private:
  static void check(const char* what, const CommandRun& run, const std::string& png) {
    const auto [width, height] = pngSize(png);
    if (run.status != 0 || width != 640 || height != 480) {
      throw std::runtime_error(std::string(what) +
                               " did not write a 640x480 page (status " +
                               std::to_string(run.status) + ", " + std::to_string(width) +
                               "x" + std::to_string(height) + ")");
    }
  }
  const Options& options_;
};

void peer(benchmark::State& state, Runner& runner, int& rounds) {
  for (auto _ : state) {
    CommandRun yox, chromium;
    // The order alternates, so that neither always runs on a machine the
    // other has just warmed or loaded.
    try {
      if (rounds++ % 2 == 0) {
        yox = runner.yoxrender();
        chromium = runner.chromium();
      } else {
        chromium = runner.chromium();
        yox = runner.yoxrender();
      }
    } catch (const std::exception& error) {
      yox::bench::failBenchmark(state, error.what());
      break;
    }
    state.SetIterationTime(yox.seconds);
    state.counters["yoxrender_ms"] = yox.seconds * 1000;
    state.counters["chromium_ms"] = chromium.seconds * 1000;
    state.counters["speed_up"] = chromium.seconds / yox.seconds;
    state.counters["yoxrender_KiB"] = static_cast<double>(yox.peakResidentKb);
    state.counters["chromium_KiB"] = static_cast<double>(chromium.peakResidentKb);
    state.counters["memory_ratio"] = static_cast<double>(yox.peakResidentKb) /
                                     static_cast<double>(chromium.peakResidentKb);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!yox::bench::takePathOptions(argc, argv,
                                   {{"--yoxrender", &options.yoxrender},
                                    {"--document", &options.document},
                                    {"--html", &options.html},
                                    {"--chromium", &options.chromium},
                                    {"--work", &options.work}})) {
    std::cerr << "usage: yox_peer_bench --yoxrender PATH --document DOC --html PAGE.html "
                 "--chromium PATH --work DIR [--benchmark_...]\n";
    return 2;
  }
  options.html = std::filesystem::absolute(options.html).string();
  Runner runner(options);
  // One untimed run of each fills the file caches. (Google Benchmark's
  // warm-up does not go with a fixed count of iterations.)
  try {
    runner.yoxrender();
    runner.chromium();
  } catch (const std::exception& error) {
    std::cerr << "yox_peer_bench: " << error.what() << "\n";
    return 1;
  }
  int rounds = 0;
  yox::bench::withQuartiles(
      benchmark::RegisterBenchmark(
          "BM_Peer", [&](benchmark::State& state) { peer(state, runner, rounds); }))
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  const std::string context = "first 640x480 page, whole commands";
  return yox::bench::runBenchmarks(
      argc, argv,
      {"--benchmark_repetitions=21", "--benchmark_display_aggregates_only=true"},
      {{"BM_Peer", "speed_up", "speed-up, chromium time / yoxrender time",
        yox::bench::GoalKind::AtLeast, 15, context},
       {"BM_Peer", "memory_ratio", "memory, yoxrender / chromium's largest process",
        yox::bench::GoalKind::AtMost, 0.1, context}});
}
