// The pixel size of a PNG file, read from its header, so that a benchmark
// can check that a command wrote the page it was asked for.
#pragma once

#include <string>
#include <utility>

namespace yox::bench {

// Width and height; 0 x 0 when the file is missing or no PNG.
std::pair<int, int> pngSize(const std::string& path);

}  // namespace yox::bench
