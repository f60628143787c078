// yox_web_bench: the viewer in the browser, against the equivalent HTML page
// of the peer benchmark in the same Chromium, and its paint against the
// same paint on the raster host. One iteration of BM_Web is one round:
// web_figures.py opens the viewer's page with the bench document, the
// browser's floor (the same page drawn on a canvas in the same font files
// by a page that has nothing else to do: yox_bench_tool floor-page) and the
// HTML page, each in a fresh headless Chromium, served side by side by one
// server on 127.0.0.1 and in an order that alternates from round to round,
// and reports what each cost; in the same round this process paints the
// same page on the raster host. The ratios are the round's counters; the
// rounds are Google Benchmark's repetitions (9 unless
// --benchmark_repetitions says otherwise), and the goals are held against
// the medians.
//
//   yox_web_bench --figures web_figures.py --site build-web/site
//                 --document DOC --html PAGE.html --floor FLOOR.html
//                 [--benchmark_...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_options.h"
#include "goal_report.h"
#include "platform/raster/raster_host.h"
#include "platform/user.h"
#include "shell/main_window.h"
#include "shell/one_page.h"
#include "testing/fresh_process.h"

namespace {

struct Options {
  std::string figures, site, document, html, floor;
};

// Paints of the raster host per round, and of the browser's page.
constexpr int PAINTS = 41;

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The browser's figures of one round, by name.
std::map<std::string, double> browserFigures(const Options& options, bool htmlFirst) {
  const std::string command =
      "python3 " + quoted(options.figures) + " --site " + quoted(options.site) +
      " --document " + quoted(options.document) + " --html " + quoted(options.html) +
      " --floor " + quoted(options.floor) + " --paints " + std::to_string(PAINTS) +
      (htmlFirst ? " --html-first" : "");
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + options.figures);
  std::string output;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) {
    output.append(buffer, n);
  }
  std::map<std::string, double> figures;
  std::istringstream lines(output);
  std::string name;
  double value = 0;
  while (lines >> name >> value) figures[name] = value;
  for (const char* wanted :
       {"viewer_first_page_ms", "viewer_warm_first_page_ms", "html_first_paint_ms",
        "html_warm_first_paint_ms", "viewer_script_bytes", "viewer_memory_kb",
        "html_memory_kb", "blank_memory_kb", "viewer_paint_ms", "floor_first_page_ms"}) {
    if (!figures.contains(wanted)) {
      throw std::runtime_error(options.figures + " gave no " + wanted + ":\n" + output);
    }
  }
  return figures;
}

// The median wall time of a whole paint of the page on the raster host, in
// milliseconds, as the browser's paint is timed.
double rasterPaintMs() {
  std::vector<double> times;
  for (int i = 0; i < PAINTS; ++i) {
    const auto start = std::chrono::steady_clock::now();
    win16::InvalidateRect(yox::mainWindow, nullptr, win16::TRUE);
    win16::UpdateWindow(yox::mainWindow);
    times.push_back(std::chrono::duration<double, std::milli>(
                        std::chrono::steady_clock::now() - start)
                        .count());
  }
  std::nth_element(times.begin(), times.begin() + PAINTS / 2, times.end());
  return times[PAINTS / 2];
}

void web(benchmark::State& state, const Options& options, int& rounds) {
  for (auto _ : state) {
    std::map<std::string, double> f;
    try {
      f = browserFigures(options, rounds++ % 2 == 1);
    } catch (const std::exception& error) {
      yox::bench::failBenchmark(state, error.what());
      break;
    }
    const double raster = rasterPaintMs();
    state.SetIterationTime(f["viewer_first_page_ms"] / 1000);
    state.counters["first_page_ratio"] =
        f["viewer_first_page_ms"] / f["html_first_paint_ms"];
    // What any canvas page in these font files takes for this page, and the
    // viewer's own share on top of it.
    state.counters["floor_first_page_ratio"] =
        f["floor_first_page_ms"] / f["html_first_paint_ms"];
    state.counters["viewer_floor_ratio"] =
        f["viewer_first_page_ms"] / f["floor_first_page_ms"];
    state.counters["warm_first_page_ratio"] =
        f["viewer_warm_first_page_ms"] / f["html_warm_first_paint_ms"];
    state.counters["script_kB"] = f["viewer_script_bytes"] / 1000;
    state.counters["memory_ratio"] = f["viewer_memory_kb"] / f["html_memory_kb"];
    state.counters["page_memory_ratio"] = (f["viewer_memory_kb"] - f["blank_memory_kb"]) /
                                          (f["html_memory_kb"] - f["blank_memory_kb"]);
    state.counters["paint_ratio"] = f["viewer_paint_ms"] / raster;
    for (const char* name :
         {"viewer_first_page_ms", "floor_first_page_ms", "html_first_paint_ms",
          "viewer_warm_first_page_ms", "html_warm_first_paint_ms", "viewer_paint_ms"}) {
      state.counters[name] = f[name];
    }
    state.counters["raster_paint_ms"] = raster;
    state.counters["viewer_MiB"] = f["viewer_memory_kb"] / 1024;
    state.counters["html_MiB"] = f["html_memory_kb"] / 1024;
    state.counters["blank_MiB"] = f["blank_memory_kb"] / 1024;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!yox::bench::takePathOptions(argc, argv,
                                   {{"--figures", &options.figures},
                                    {"--site", &options.site},
                                    {"--document", &options.document},
                                    {"--html", &options.html},
                                    {"--floor", &options.floor}})) {
    std::cerr
        << "usage: yox_web_bench --figures web_figures.py --site DIR --document DOC "
           "--html PAGE.html --floor FLOOR.html [--benchmark_...]\n";
    return 2;
  }
  // The raster host's viewer, with the same document at the same client
  // size as the browser's page, for the whole run.
  platform::raster::RasterHostOptions raster;
  raster.clientSize = platform::ClientSize{640, 480};
  yox::testing::startFreshProcess(std::make_unique<platform::raster::RasterHost>(raster),
                                  yox::testing::ProgramEnd::ByHost);
  yox::startViewer(options.document);
  rasterPaintMs();

  int rounds = 0;
  yox::bench::withQuartiles(
      benchmark::RegisterBenchmark(
          "BM_Web", [&](benchmark::State& state) { web(state, options, rounds); }))
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  const std::string context = "bench document, 640x480, fresh Chromium per page";
  using yox::bench::GoalKind;
  return yox::bench::runBenchmarks(
      argc, argv,
      {"--benchmark_repetitions=9", "--benchmark_display_aggregates_only=true"},
      {{"BM_Web", "first_page_ratio",
        "first page, viewer's first page / HTML page's first paint", GoalKind::AtMost,
        1.0, context},
       {"BM_Web", "script_kB", "JavaScript and WebAssembly fetched, kB", GoalKind::AtMost,
        400, context}});
}
