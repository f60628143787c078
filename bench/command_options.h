// The command lines of the whole-command benchmarks: "--NAME VALUE" pairs,
// each naming a path, plus "--rounds N".
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace yox::bench {

// Fills the named paths and the round count from the arguments; false on an
// unknown option, a missing value or a path left empty.
bool parsePathOptions(int argc, char** argv,
                      const std::map<std::string_view, std::string*>& paths, int& rounds);

}  // namespace yox::bench
