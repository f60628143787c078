// The paths that the whole-command benchmarks are given: "--NAME PATH"
// pairs, left over once Google Benchmark has taken its own flags.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace yox::bench {

// Fills the named paths from the arguments and removes them; false on a
// missing value or a path left empty. Arguments it does not know stay, for
// Google Benchmark.
bool takePathOptions(int& argc, char** argv,
                     const std::map<std::string_view, std::string*>& paths);

}  // namespace yox::bench
