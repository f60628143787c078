// One round of a side-by-side benchmark: two whole commands timed back to
// back, and what each of them cost, as counters of the round. Google
// Benchmark times one thing per iteration; a ratio of two things measured
// in the same moment is what this adds.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace yox::bench {

// Runs `first` and `second` once each; which of them goes first alternates
// from round to round, so that neither always runs on a machine the other
// has just warmed or loaded.
template <typename RunA, typename RunB>
auto runSideBySide(int& rounds, RunA&& first, RunB&& second) {
  std::pair<decltype(first()), decltype(second())> runs;
  if (rounds++ % 2 == 0) {
    runs.first = first();
    runs.second = second();
  } else {
    runs.second = second();
    runs.first = first();
  }
  return runs;
}

// The round's time is that of `a`; each command's milliseconds and peak
// memory become counters NAME_ms and NAME_KiB.
template <typename Run>
void recordSideBySide(benchmark::State& state, const std::string& nameA, const Run& a,
                      const std::string& nameB, const Run& b) {
  state.SetIterationTime(a.seconds);
  state.counters[nameA + "_ms"] = a.seconds * 1000;
  state.counters[nameB + "_ms"] = b.seconds * 1000;
  state.counters[nameA + "_KiB"] = static_cast<double>(a.peakResidentKb);
  state.counters[nameB + "_KiB"] = static_cast<double>(b.peakResidentKb);
}

}  // namespace yox::bench
