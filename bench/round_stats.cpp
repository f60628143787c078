/*
 * Reduces a benchmark's per-round values to a median and spread, holds the median against a goal,
 * and formats both as text. Values go through spreadOf once; the resulting Spread is then only
 * read by the judging and printing functions. Quartiles and extremes are shown for context but do
 * not affect whether a goal is met.
 */
#include "round_stats.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace yox::bench {

namespace {

// Linear interpolation between the closest ranks.
double quantile(const std::vector<double>& sorted, double q) {
  // Without this, size() - 1 would wrap around for an empty vector.
  if (sorted.empty()) return 0;
  // Needs ascending values and q from 0 to 1. For four values and q = 0.25 the rank is 0.75, so
  // the result lies three quarters of the way from the first value to the second.
  const double rank = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(rank);
  // With a single value, or q = 1, below is already the last index; the clamp keeps the upper
  // neighbour inside the vector.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double fraction = rank - static_cast<double>(below);
  return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

}  // namespace

// Taken by value, so sorting leaves the caller's round order alone.
Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  Spread s;
  s.rounds = values.size();
  // front() and back() need at least one element; an empty input returns all zeros with rounds at
  // 0.
  if (values.empty()) return s;
  s.median = quantile(values, 0.5);
  s.low = quantile(values, 0.25);
  s.high = quantile(values, 0.75);
  s.min = values.front();
  s.max = values.back();
  return s;
}

std::string describe(const Spread& spread, int decimals) {
  char buffer[160];
  // snprintf bounds the write and terminates it, so overlong text is cut short.
  std::snprintf(buffer, sizeof buffer,
                "%.*f (IQR %.*f-%.*f, range %.*f-%.*f, %zu rounds)", decimals,
                spread.median, decimals, spread.low, decimals, spread.high, decimals,
                spread.min, decimals, spread.max, spread.rounds);
  return buffer;
}

bool meets(const Spread& spread, Goal goal) {
  // The limit itself counts as met for both kinds.
  return goal.kind == GoalKind::AtMost ? spread.median <= goal.limit
                                       : spread.median >= goal.limit;
}

std::string describe(Goal goal) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s %g",
                goal.kind == GoalKind::AtMost ? "<=" : ">=", goal.limit);
  return buffer;
}

std::string goalLine(const std::string& label, const Spread& spread, Goal goal,
                     const std::string& context) {
  char buffer[320];
  // Labels are padded to 52 characters, not cut to it; a longer one shifts the columns after it.
  std::snprintf(
      buffer, sizeof buffer, "  %-6s %-52s %-7s median %.3f (IQR %.3f-%.3f)  [%s]",
      meets(spread, goal) ? "met" : "MISSED", label.c_str(), describe(goal).c_str(),
      spread.median, spread.low, spread.high, context.c_str());
  return buffer;
}

int report(const std::string& context, const std::vector<Figure>& figures) {
  int missed = 0;
  for (const Figure& figure : figures) {
    const bool met = meets(figure.spread, figure.goal);
    if (!met) ++missed;
    std::cout << "    " << figure.label << ": " << describe(figure.spread) << "  goal "
              << describe(figure.goal) << ": " << (met ? "met" : "MISSED") << "\n";
  }
  std::cout << "\n== summary (goals)\n";
  for (const Figure& figure : figures) {
    std::cout << goalLine(figure.label, figure.spread, figure.goal, context) << "\n";
  }
  std::cout << "  " << missed << " goal(s) missed\n";
  // The count comes from the first loop alone; goalLine repeats the same test for its own wording.
  return missed;
}

}  // namespace yox::bench
