/*
 * Gathers regular files from three directories of the source tree, none of them searched in depth,
 * into one sorted list.
 */
#include "corpus.h"

#include <algorithm>
#include <string>

namespace yox::test {

std::vector<std::filesystem::path> corpus() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  const fs::path root = YOX_SOURCE_DIR;
  const auto add = [&](const fs::path& dir, const std::string& extension) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file() &&
          (extension.empty() || entry.path().extension() == extension)) {
        files.push_back(entry.path());
      }
    }
  };
  add(root / "examples", ".yox");
  add(root / "tests/render/golden", ".yox");
  // An empty extension takes every regular file.
  add(root / "tests/robust/fuzz_regressions", "");
  // directory_iterator gives no fixed order, so sorting makes the list repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace yox::test
