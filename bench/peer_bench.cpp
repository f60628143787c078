// yox_peer_bench: the whole command `yoxrender -o page.png` for the first
// 640x480 page of the bench document, against headless Chromium taking a
// 640x480 screenshot of an equivalent HTML page, run in turn, round after
// round. Reports the speed-up and the memory of yoxrender against
// Chromium's largest process, as medians of the per-round ratios.
//
//   yox_peer_bench --yoxrender PATH --document DOC --html PAGE.html
//                  --chromium PATH --work DIR [--rounds N]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command_options.h"
#include "process_measure.h"
#include "round_stats.h"

namespace {

using yox::bench::CommandRun;
using yox::bench::Goal;
using yox::bench::GoalKind;

struct Options {
  std::string yoxrender, document, html, chromium, work;
  int rounds = 15;
};

bool parse(int argc, char** argv, Options& options) {
  return yox::bench::parsePathOptions(argc, argv,
                                      {{"--yoxrender", &options.yoxrender},
                                       {"--document", &options.document},
                                       {"--html", &options.html},
                                       {"--chromium", &options.chromium},
                                       {"--work", &options.work}},
                                      options.rounds);
}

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

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: yox_peer_bench --yoxrender PATH --document DOC --html PAGE.html "
                 "--chromium PATH --work DIR [--rounds N]\n";
    return 2;
  }
  options.html = std::filesystem::absolute(options.html).string();
  try {
    Runner runner(options);
    runner.yoxrender();  // untimed: file caches
    runner.chromium();
    std::vector<double> yoxTimes, chromiumTimes, speedUps, yoxKb, chromiumKb,
        memoryRatios;
    for (int round = 0; round < options.rounds; ++round) {
      CommandRun yox, chromium;
      if (round % 2 == 0) {
        yox = runner.yoxrender();
        chromium = runner.chromium();
      } else {
        chromium = runner.chromium();
        yox = runner.yoxrender();
      }
      yoxTimes.push_back(yox.seconds * 1000);
      chromiumTimes.push_back(chromium.seconds * 1000);
      speedUps.push_back(chromium.seconds / yox.seconds);
      yoxKb.push_back(static_cast<double>(yox.peakResidentKb));
      chromiumKb.push_back(static_cast<double>(chromium.peakResidentKb));
      memoryRatios.push_back(static_cast<double>(yox.peakResidentKb) /
                             static_cast<double>(chromium.peakResidentKb));
    }
    std::cout << "\n== the peer: yoxrender -o page.png against headless Chromium's "
                 "screenshot, whole commands\n";
    std::cout << "  milliseconds:\n    yoxrender: "
              << yox::bench::describe(yox::bench::spreadOf(yoxTimes), 1)
              << "\n    chromium: "
              << yox::bench::describe(yox::bench::spreadOf(chromiumTimes), 1) << "\n";
    std::cout << "  peak resident memory of the largest process, KiB:\n    yoxrender: "
              << yox::bench::describe(yox::bench::spreadOf(yoxKb), 0)
              << "\n    chromium: "
              << yox::bench::describe(yox::bench::spreadOf(chromiumKb), 0) << "\n";
    std::cout << "  ratios (median of the per-round ratios):\n";
    yox::bench::report(
        "first 640x480 page, whole commands",
        {{"speed-up, chromium time / yoxrender time", yox::bench::spreadOf(speedUps),
          Goal{GoalKind::AtLeast, 15}},
         {"memory, yoxrender / chromium's largest process",
          yox::bench::spreadOf(memoryRatios), Goal{GoalKind::AtMost, 0.1}}});
  } catch (const std::exception& error) {
    std::cerr << "yox_peer_bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
