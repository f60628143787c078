// Figures over rounds: each round yields one value (a ratio taken within
// that round, or a time); what is reported is their median and spread.
#pragma once

#include <string>
#include <vector>

namespace yox::bench {

struct Spread {
  double median = 0;
  double low = 0;   // first quartile
  double high = 0;  // third quartile
  double min = 0;
  double max = 0;
  std::size_t rounds = 0;
};

Spread spreadOf(std::vector<double> values);

// "0.412 (IQR 0.405-0.420, range 0.398-0.441, 31 rounds)".
std::string describe(const Spread& spread, int decimals = 3);

// One reported figure: a ratio, the goal it is held against, and whether the
// median meets it.
enum class GoalKind { AtMost, AtLeast };
struct Goal {
  GoalKind kind = GoalKind::AtMost;
  double limit = 0;
};
bool meets(const Spread& spread, Goal goal);
std::string describe(Goal goal);

// One line of a closing list of goals, the same in every benchmark:
// "  met    LABEL  <= 1.5  median 1.234 (IQR 1.2-1.3)  [CONTEXT]".
std::string goalLine(const std::string& label, const Spread& spread, Goal goal,
                     const std::string& context);

// A figure of a benchmark program, as report prints it.
struct Figure {
  std::string label;
  Spread spread;
  Goal goal;
};

// Prints each figure, then the closing list of goals with the context on
// every line; returns the number of goals missed.
int report(const std::string& context, const std::vector<Figure>& figures);

}  // namespace yox::bench
