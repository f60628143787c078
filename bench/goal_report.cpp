/*
 * Runs the registered benchmarks and holds chosen counters against goals. runBenchmarks puts the
 * arguments together, picks a display and wraps it in GoalReporter, which passes its calls on to
 * the display and keeps each run's counters by benchmark and statistic. Google Benchmark finalizes
 * the reporter after the last run, and the goals are judged then from the kept figures. A failure
 * flag is shared by failBenchmark, the reporter and runBenchmarks, which turns it into the exit
 * status.
 */
#include "goal_report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace yox::bench {

namespace {

// Set by failBenchmark and by the reporter, and not cleared again, so one failed repetition
// decides the exit status.
bool anyFailed = false;

// Linear interpolation between the closest ranks.
double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // For 1, 2, 3, 4 and q = 0.25 the rank is 0.75, which gives 1 + (2 - 1) * 0.75 = 1.75. With a
  // single value both neighbours are that value.
  const double rank = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(rank);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] +
         (values[above] - values[below]) * (rank - static_cast<double>(below));
}

double firstQuartile(const std::vector<double>& values) { return quantile(values, 0.25); }
double thirdQuartile(const std::vector<double>& values) { return quantile(values, 0.75); }

std::string describe(const Goal& goal) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s %g",
                goal.kind == GoalKind::AtMost ? "<=" : ">=", goal.limit);
  return buffer;
}

// Google Benchmark's own display, and the goals after it, from the
// aggregates of the runs it reports.
class GoalReporter final : public benchmark::BenchmarkReporter {
 public:
  GoalReporter(std::unique_ptr<benchmark::BenchmarkReporter> display,
               std::vector<Goal> goals, std::ostream& goalsOut)
      : display_(std::move(display)), goals_(std::move(goals)), goalsOut_(goalsOut) {}

  bool ReportContext(const Context& context) override {
    return display_->ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    display_->ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) anyFailed = true;
      // A single repetition has no aggregates: its own figures stand for
      // the median.
      const std::string statistic =
          run.run_type == Run::RT_Aggregate ? run.aggregate_name : "";
      // The key is the function name without arguments or repetition suffixes, to match
      // Goal::benchmark. Runs that share a name and statistic overwrite each other, so the last
      // one stands. A failed run makes an entry too, so its goal is listed without a figure
      // instead of being passed over.
      figures_[run.run_name.function_name][statistic] = run.counters;
    }
  }

  void Finalize() override {
    // The display finishes first, so that the goals come after its whole output.
    display_->Finalize();
    bool any = false;
    int missed = 0;
    for (const Goal& goal : goals_) {
      const auto found = figures_.find(goal.benchmark);
      // A goal whose benchmark did not run, for example because a filter left it out, is neither
      // printed nor counted as missed.
      if (found == figures_.end()) continue;
      if (!any) goalsOut_ << "\n== summary (goals)\n";
      any = true;
      // Looks up with find, not operator[], so that asking for an absent statistic or counter does
      // not create an empty one.
      const auto value = [&](const std::string& statistic) -> std::optional<double> {
        const auto counters = found->second.find(statistic);
        if (counters == found->second.end()) return std::nullopt;
        const auto counter = counters->second.find(goal.counter);
        if (counter == counters->second.end()) return std::nullopt;
        return counter->second.value;
      };
      const std::optional<double> median = value("median") ? value("median") : value("");
      // Without quartiles, as after a single repetition, the range shrinks to the median itself.
      const double low = value("q1").value_or(median.value_or(0));
      const double high = value("q3").value_or(median.value_or(0));
      const bool met = median && (goal.kind == GoalKind::AtMost ? *median <= goal.limit
                                                                : *median >= goal.limit);
      if (!met) ++missed;
      char line[320];
      if (median) {
        std::snprintf(line, sizeof line,
                      "  %-6s %-52s %-7s median %.3f (IQR %.3f-%.3f)  [%s]",
                      met ? "met" : "MISSED", goal.label.c_str(), describe(goal).c_str(),
                      *median, low, high, goal.context.c_str());
      } else {
        std::snprintf(
            line, sizeof line, "  %-6s %-52s %-7s no figure (the benchmark failed)  [%s]",
            "MISSED", goal.label.c_str(), describe(goal).c_str(), goal.context.c_str());
      }
      goalsOut_ << line << "\n";
    }
    if (any) goalsOut_ << "  " << missed << " goal(s) missed\n";
    goalsOut_.flush();
  }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  std::vector<Goal> goals_;
  std::ostream& goalsOut_;
  // benchmark name -> statistic ("median", "q1", ...; "" for a repetition)
  // -> counters
  std::map<std::string, std::map<std::string, benchmark::UserCounters>> figures_;
};

// The display that --benchmark_format asks for (the last one given wins):
// the console's or JSON; none for another format. Google Benchmark's CSV
// report is deprecated, and --benchmark_out_format=csv still writes one.
std::unique_ptr<benchmark::BenchmarkReporter> displayFor(const std::vector<char*>& args,
                                                         bool& console) {
  std::string_view format = "console";
  constexpr std::string_view flag = "--benchmark_format=";
  for (const char* arg : args) {
    // The argument list ends in a null pointer, which must not become a string_view.
    if (arg != nullptr && std::string_view(arg).starts_with(flag)) {
      format = std::string_view(arg).substr(flag.size());
    }
  }
  console = format == "console";
  if (format == "json") return std::make_unique<benchmark::JSONReporter>();
  if (!console) return nullptr;
  return std::make_unique<benchmark::ConsoleReporter>(
      isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                            : benchmark::ConsoleReporter::OO_Tabular);
}

}  // namespace

// SkipWithError does not leave the benchmark function, so the caller has to return by itself.
void failBenchmark(benchmark::State& state, const std::string& message) {
  anyFailed = true;
  std::cerr << "benchmark failed: " << message << "\n";
  state.SkipWithError(message.c_str());
}

// The names are the keys that GoalReporter::Finalize looks up, so they must change together.
benchmark::internal::Benchmark* withQuartiles(benchmark::internal::Benchmark* benchmark) {
  return benchmark->ComputeStatistics("q1", firstQuartile)
      ->ComputeStatistics("q3", thirdQuartile);
}

int runBenchmarks(int argc, char** argv, const std::vector<std::string>& defaults,
                  const std::vector<Goal>& goals) {
  // args points into these strings, so they must outlive the benchmark run and the vector must not
  // grow after the pointers are taken.
  std::vector<std::string> owned(defaults);
  std::vector<char*> args = {argv[0]};
  for (std::string& d : owned) args.push_back(d.data());
  args.insert(args.end(), argv + 1, argv + argc);
  args.push_back(nullptr);
  bool console = true;
  // Picked before Initialize, which removes the flags it knows from args. The choice has to be
  // made here because a reporter handed to RunSpecifiedBenchmarks takes the place of the library's
  // own display.
  std::unique_ptr<benchmark::BenchmarkReporter> display = displayFor(args, console);
  if (!display) {
    std::cerr << args[0]
              << ": --benchmark_format takes console or json here (for CSV: "
                 "--benchmark_out=FILE --benchmark_out_format=csv)\n";
    return 2;
  }
  // With JSON on standard output the goals go to standard error, so that the output still parses.
  GoalReporter reporter(std::move(display), goals, console ? std::cout : std::cerr);

  // The closing null pointer is not counted, just as argc leaves out that of argv.
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return anyFailed ? 1 : 0;
}

}  // namespace yox::bench
