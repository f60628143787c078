// The documents that the programs are held to as a whole: the examples, the
// golden pages' documents and the inputs that fuzzing once found faults with.
#pragma once

#include <filesystem>
#include <vector>

namespace yox::test {

// Every document of the corpus, sorted by path.
std::vector<std::filesystem::path> corpus();

}  // namespace yox::test
