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

}  // namespace yox::bench
