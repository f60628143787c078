// yox_peer_bench: yoxrender against headless Chromium, whole commands run in
// turn, on two outputs:
// - BM_Peer: `yoxrender -o page.png` for the first 640x480 page of the bench
//   document against Chromium's 640x480 screenshot of an equivalent HTML
//   page;
// - BM_PeerPdf: `yoxrender --pages all -o doc.pdf` for the whole document
//   against Chromium's --print-to-pdf of the equivalent HTML of all its
//   pages, one sheet of 640x480 pixels each.
// One iteration is one round that runs both commands, in an order that
// alternates from round to round, and takes the speed-up and the memory of
// yoxrender against Chromium's largest process as counters. A page's round
// then runs the render floor with --start-only (what any program that
// draws the page in a process of its own pays before it draws: these
// libraries, the page's faces opened and set up, the finished PNG written
// and synced), whose speed-up over Chromium is the most that such a
// program could reach; a whole document's round runs the PDF floor
// (yox_pdf_floor: the same glyphs, fills and rules on cairo's PDF writer,
// with no text, tags or metadata), the most that a program writing its PDF
// with cairo could reach; the rounds are
// Google Benchmark's repetitions (15 unless --benchmark_repetitions says
// otherwise), interleaved at random across the two outputs, and the goals
// are held against the medians of the ratios.
//
//   yox_peer_bench --yoxrender PATH --document DOC --html PAGE.html
//                  --html-document DOCUMENT.html --chromium PATH
//                  --floor PATH --plan PAGE.plan --pdf-floor PATH
//                  --plans PAGES.plan --work DIR [--benchmark_...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "command_options.h"
#include "goal_report.h"
#include "png_size.h"
#include "process_measure.h"
#include "side_by_side.h"

namespace {

using yox::bench::CommandRun;

struct Options {
  std::string yoxrender, document, html, htmlDocument, chromium, floor, plan, pdfFloor,
      plans, work;
};

enum class Output : std::uint8_t { PagePng, DocumentPdf };

// True when the file begins as a PDF and ends with its end-of-file marker.
bool isPdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  return text.starts_with("%PDF-") &&
         text.find("%%EOF", text.size() > 1024 ? text.size() - 1024 : 0) !=
             std::string::npos;
}

class Runner {
 public:
  explicit Runner(const Options& options) : options_(options) {}

  CommandRun yoxrender(Output output) {
    const std::string out = outPath("yoxrender", output);
    std::filesystem::remove(out);
    std::vector<std::string> argv = {options_.yoxrender};
    if (output == Output::DocumentPdf) argv.insert(argv.end(), {"--pages", "all"});
    argv.insert(argv.end(), {"-o", out, options_.document});
    const CommandRun run = yox::bench::runMeasured(argv, {"DISPLAY="},
                                                   options_.work + "/peer-yoxrender.log");
    check("yoxrender", run, out, output);
    return run;
  }

  CommandRun chromium(Output output) {
    const std::string out = outPath("chromium", output);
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
    if (output == Output::PagePng) {
      argv.insert(argv.end(), {"--hide-scrollbars", "--window-size=640,480",
                               "--screenshot=" + out, "file://" + options_.html});
    } else {
      argv.insert(argv.end(), {"--no-pdf-header-footer", "--print-to-pdf=" + out,
                               "file://" + options_.htmlDocument});
    }
    const CommandRun run =
        yox::bench::runMeasured(argv, {"DISPLAY="}, options_.work + "/peer-chromium.log");
    std::filesystem::remove_all(profile);
    check("chromium", run, out, output);
    return run;
  }

  // After yoxrender's page: its PNG is what the floor writes.
  CommandRun startOnlyFloor() {
    const std::string out = outPath("floor", Output::PagePng);
    std::filesystem::remove(out);
    const CommandRun run = yox::bench::runMeasured(
        {options_.floor, "--start-only", outPath("yoxrender", Output::PagePng),
         options_.plan, out},
        {"DISPLAY="}, options_.work + "/peer-floor.log");
    check("the start-only floor", run, out, Output::PagePng);
    return run;
  }

  CommandRun pdfFloor() {
    const std::string out = outPath("floor", Output::DocumentPdf);
    std::filesystem::remove(out);
    const CommandRun run =
        yox::bench::runMeasured({options_.pdfFloor, options_.plans, out}, {"DISPLAY="},
                                options_.work + "/peer-pdf-floor.log");
    check("the PDF floor", run, out, Output::DocumentPdf);
    return run;
  }

 private:
  std::string outPath(const char* who, Output output) const {
    return options_.work + "/peer-" + who + (output == Output::PagePng ? ".png" : ".pdf");
  }

  static void check(const char* what, const CommandRun& run, const std::string& out,
                    Output output) {
    if (output == Output::DocumentPdf) {
      if (run.status != 0 || !isPdf(out)) {
        throw std::runtime_error(std::string(what) + " did not write a PDF (status " +
                                 std::to_string(run.status) + ")");
      }
      return;
    }
    const auto [width, height] = yox::bench::pngSize(out);
    if (run.status != 0 || width != 640 || height != 480) {
      throw std::runtime_error(std::string(what) +
                               " did not write a 640x480 page (status " +
                               std::to_string(run.status) + ", " + std::to_string(width) +
                               "x" + std::to_string(height) + ")");
    }
  }
  const Options& options_;
};

void peer(benchmark::State& state, Runner& runner, Output output, int& rounds) {
  for (auto _ : state) {
    CommandRun yox, chromium;
    try {
      std::tie(yox, chromium) = yox::bench::runSideBySide(
          rounds, [&] { return runner.yoxrender(output); },
          [&] { return runner.chromium(output); });
    } catch (const std::exception& error) {
      yox::bench::failBenchmark(state, error.what());
      break;
    }
    yox::bench::recordSideBySide(state, "yoxrender", yox, "chromium", chromium);
    state.counters["speed_up"] = chromium.seconds / yox.seconds;
    state.counters["memory_ratio"] = static_cast<double>(yox.peakResidentKb) /
                                     static_cast<double>(chromium.peakResidentKb);
    CommandRun floor;
    try {
      floor = output == Output::PagePng ? runner.startOnlyFloor() : runner.pdfFloor();
    } catch (const std::exception& error) {
      yox::bench::failBenchmark(state, error.what());
      break;
    }
    state.counters["floor_ms"] = floor.seconds * 1000;
    state.counters["floor_speed_up"] = chromium.seconds / floor.seconds;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!yox::bench::takePathOptions(argc, argv,
                                   {{"--yoxrender", &options.yoxrender},
                                    {"--document", &options.document},
                                    {"--html", &options.html},
                                    {"--html-document", &options.htmlDocument},
                                    {"--chromium", &options.chromium},
                                    {"--floor", &options.floor},
                                    {"--plan", &options.plan},
                                    {"--pdf-floor", &options.pdfFloor},
                                    {"--plans", &options.plans},
                                    {"--work", &options.work}})) {
    std::cerr << "usage: yox_peer_bench --yoxrender PATH --document DOC --html PAGE.html "
                 "--html-document DOCUMENT.html --chromium PATH --floor PATH "
                 "--plan PAGE.plan --pdf-floor PATH --plans PAGES.plan --work DIR "
                 "[--benchmark_...]\n";
    return 2;
  }
  options.html = std::filesystem::absolute(options.html).string();
  options.htmlDocument = std::filesystem::absolute(options.htmlDocument).string();
  Runner runner(options);
  // One untimed run of each fills the file caches. (Google Benchmark's
  // warm-up does not go with a fixed count of iterations.)
  try {
    for (const Output output : {Output::PagePng, Output::DocumentPdf}) {
      runner.yoxrender(output);
      runner.chromium(output);
    }
    // The start-only floor writes the PNG that yoxrender wrote last.
    runner.yoxrender(Output::PagePng);
    runner.startOnlyFloor();
    runner.pdfFloor();
  } catch (const std::exception& error) {
    std::cerr << "yox_peer_bench: " << error.what() << "\n";
    return 1;
  }
  int pngRounds = 0;
  int pdfRounds = 0;
  for (const auto& [name, output, rounds] :
       {std::tuple{"BM_Peer", Output::PagePng, &pngRounds},
        std::tuple{"BM_PeerPdf", Output::DocumentPdf, &pdfRounds}}) {
    yox::bench::withQuartiles(
        benchmark::RegisterBenchmark(
            name, [&runner, output = output, rounds = rounds](
                      benchmark::State& state) { peer(state, runner, output, *rounds); }))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  const std::string page = "first 640x480 page, whole commands";
  const std::string document = "whole document as PDF, 640x480 pages, whole commands";
  constexpr double kSpeedUp = 100;
  constexpr double kPdfSpeedUp = 50;
  constexpr double kMemory = 1.0 / 30;
  using yox::bench::GoalKind;
  return yox::bench::runBenchmarks(
      argc, argv,
      {"--benchmark_repetitions=15", "--benchmark_enable_random_interleaving=true",
       "--benchmark_display_aggregates_only=true"},
      {{"BM_Peer", "speed_up", "speed-up, chromium time / yoxrender time",
        GoalKind::AtLeast, kSpeedUp, page},
       {"BM_Peer", "memory_ratio", "memory, yoxrender / chromium's largest process",
        GoalKind::AtMost, kMemory, page},
       {"BM_PeerPdf", "speed_up", "PDF speed-up, chromium time / yoxrender time",
        GoalKind::AtLeast, kPdfSpeedUp, document},
       {"BM_PeerPdf", "memory_ratio", "PDF memory, yoxrender / chromium's largest",
        GoalKind::AtMost, kMemory, document}});
}
