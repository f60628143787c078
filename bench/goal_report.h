// What the benchmark programs add to Google Benchmark: the goals that some
// of their counters are held against, reported as met or missed from the
// aggregates that Google Benchmark computes over the repetitions (each
// repetition being one round of side-by-side measurements), and the
// quartiles of every counter next to its mean, median, stddev and cv.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace yox::bench {

enum class GoalKind { AtMost, AtLeast };

struct Goal {
  std::string benchmark;  // the benchmark's registered name
  std::string counter;    // the user counter whose median is held to the goal
  std::string label;
  GoalKind kind = GoalKind::AtMost;
  double limit = 0;
  std::string context;  // where it was measured, shown on the goal's line
};

// Adds the first and third quartiles ("q1", "q3") to the statistics of a
// benchmark's repetitions.
benchmark::internal::Benchmark* withQuartiles(benchmark::internal::Benchmark* benchmark);

// Fails the benchmark's run with `message`, as SkipWithError does, and
// makes sure the failure is seen: it goes to standard error at once (a
// display of aggregates alone leaves failed repetitions out) and the run of
// runBenchmarks ends with status 1.
void failBenchmark(benchmark::State& state, const std::string& message);

// Initialises Google Benchmark with `defaults` in front of the program's own
// arguments (so that these still win), runs the registered benchmarks with
// the usual display, then prints one line per goal whose benchmark ran:
//   "  met    LABEL  <= 1.5  median 1.234 (IQR 1.200-1.300)  [CONTEXT]"
// on standard output after a console display, else on standard error.
// Returns the exit status: 0, 1 when a benchmark failed, 2 for an argument
// that Google Benchmark does not know or a display format other than
// console and json. Goals missed do not change it.
int runBenchmarks(int argc, char** argv, const std::vector<std::string>& defaults,
                  const std::vector<Goal>& goals);

}  // namespace yox::bench
