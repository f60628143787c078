/*
 * Takes known options out of argv in place, moving the arguments that stay down over the gaps,
 * with the program name untouched.
 */
#include "command_options.h"

#include <algorithm>

namespace yox::bench {

bool takePathOptions(int& argc, char** argv,
                     const std::map<std::string_view, std::string*>& paths) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const auto path = paths.find(argv[i]);
    if (path == paths.end()) {
      argv[kept++] = argv[i];
      continue;
    }
    // On this return argc is unchanged and argv may be partly shifted.
    if (i + 1 >= argc) return false;
    *path->second = argv[++i];
  }
  argc = kept;
  // A path that held a default beforehand passes without its option.
  return std::all_of(paths.begin(), paths.end(),
                     [](const auto& entry) { return !entry.second->empty(); });
}

}  // namespace yox::bench
