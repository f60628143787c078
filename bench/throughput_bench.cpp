// yox_throughput_bench: thumbnails per second of a corpus of documents, as a
// thumbnailing service makes them: `yoxrender --thumbnail 256 -o N.png N.yox`
// for every document, as many at a time as there are processors
// (`xargs -P $(nproc)`). One iteration of BM_Throughput is one pass over
// the whole corpus; its counters are the thumbnails per second, the cores
// used (processor time of all processes / wall time) and the processor time
// per thumbnail. The passes are Google Benchmark's repetitions (3 unless
// --benchmark_repetitions says otherwise).
//
//   yox_throughput_bench --yoxrender PATH --corpus DIR --work DIR
//                        [--benchmark_...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_options.h"
#include "goal_report.h"
#include "process_measure.h"

namespace {

struct Options {
  std::string yoxrender, corpus, work;
};

constexpr const char* kThumbnailSize = "256";

class Pass {
 public:
  explicit Pass(const Options& options)
      : options_(options),
        outDir_(options.work + "/thumbnails"),
        jobs_(options.work + "/throughput-jobs") {
    for (const auto& entry : std::filesystem::directory_iterator(options.corpus)) {
      if (entry.path().extension() == ".yox") documents_.push_back(entry.path());
    }
    std::sort(documents_.begin(), documents_.end());
    if (documents_.empty()) throw std::runtime_error("no documents in " + options.corpus);
    // Each job is three arguments, NUL-terminated: "-o", the thumbnail and
    // the document.
    std::ofstream list(jobs_, std::ios::binary | std::ios::trunc);
    for (const std::filesystem::path& document : documents_) {
      list << "-o" << '\0' << thumbnailOf(document) << '\0' << document.string() << '\0';
    }
    if (!list.flush()) throw std::runtime_error("cannot write " + jobs_);
  }

  std::size_t count() const { return documents_.size(); }

  // Runs the whole corpus; untimed, the thumbnails of the pass before go
  // first.
  yox::bench::CommandRun run() {
    std::filesystem::remove_all(outDir_);
    std::filesystem::create_directories(outDir_);
    const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    const yox::bench::CommandRun pass = yox::bench::runMeasured(
        {"/usr/bin/xargs", "-0", "-n", "3", "-P", std::to_string(processors), "-a", jobs_,
         options_.yoxrender, "--thumbnail", kThumbnailSize},
        {"DISPLAY="}, options_.work + "/throughput.log");
    if (pass.status != 0) {
      throw std::runtime_error("a thumbnail failed (xargs status " +
                               std::to_string(pass.status) + "); see " + options_.work +
                               "/throughput.log");
    }
    for (const std::filesystem::path& document : documents_) {
      if (!std::filesystem::exists(thumbnailOf(document))) {
        throw std::runtime_error("no thumbnail of " + document.string());
      }
    }
    return pass;
  }

 private:
  std::string thumbnailOf(const std::filesystem::path& document) const {
    return outDir_ + "/" + document.stem().string() + ".png";
  }

  const Options& options_;
  std::string outDir_, jobs_;
  std::vector<std::filesystem::path> documents_;
};

void throughput(benchmark::State& state, Pass& pass) {
  for (auto _ : state) {
    yox::bench::CommandRun run;
    try {
      run = pass.run();
    } catch (const std::exception& error) {
      yox::bench::failBenchmark(state, error.what());
      break;
    }
    const auto thumbnails = static_cast<double>(pass.count());
    state.SetIterationTime(run.seconds);
    state.counters["thumbnails"] = thumbnails;
    state.counters["thumbnails_per_s"] = thumbnails / run.seconds;
    state.counters["cores"] = run.cpuSeconds / run.seconds;
    state.counters["cpu_ms_each"] = run.cpuSeconds * 1000 / thumbnails;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!yox::bench::takePathOptions(argc, argv,
                                   {{"--yoxrender", &options.yoxrender},
                                    {"--corpus", &options.corpus},
                                    {"--work", &options.work}})) {
    std::cerr << "usage: yox_throughput_bench --yoxrender PATH --corpus DIR --work DIR "
                 "[--benchmark_...]\n";
    return 2;
  }
  std::unique_ptr<Pass> pass;
  try {
    pass = std::make_unique<Pass>(options);
  } catch (const std::exception& error) {
    std::cerr << "yox_throughput_bench: " << error.what() << "\n";
    return 1;
  }
  yox::bench::withQuartiles(
      benchmark::RegisterBenchmark(
          "BM_Throughput",
          [&pass](benchmark::State& state) { throughput(state, *pass); }))
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return yox::bench::runBenchmarks(
      argc, argv,
      {"--benchmark_repetitions=3", "--benchmark_display_aggregates_only=true"}, {});
}
