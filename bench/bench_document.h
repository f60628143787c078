// The document that every benchmark lays out: 65,535 bytes, the largest a
// document may be, of dense text with tags on most lines, made the same way
// on every run.
#pragma once

#include <cstddef>
#include <string>

namespace yox::bench {

inline constexpr std::size_t BENCH_DOCUMENT_BYTES = 65535;

// Lines end in CR LF and so does the document. It opens with a red level-1
// heading, so that a watcher can tell from the screen when the first page
// has been shown.
std::string benchDocument();

}  // namespace yox::bench
