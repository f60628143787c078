#include "command_options.h"

#include <algorithm>
#include <cstdlib>

namespace yox::bench {

bool parsePathOptions(int argc, char** argv,
                      const std::map<std::string_view, std::string*>& paths,
                      int& rounds) {
  if (argc % 2 != 1) return false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--rounds") {
      rounds = std::max(1, std::atoi(argv[i + 1]));
    } else if (auto it = paths.find(arg); it != paths.end()) {
      *it->second = argv[i + 1];
    } else {
      return false;
    }
  }
  return std::all_of(paths.begin(), paths.end(),
                     [](const auto& entry) { return !entry.second->empty(); });
}

}  // namespace yox::bench
