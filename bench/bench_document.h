// The document that every benchmark lays out: 65,535 bytes, the largest a
// document may be, of dense text with tags on most lines, made the same way
// on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace yox::bench {

inline constexpr std::size_t BENCH_DOCUMENT_BYTES = 65535;
inline constexpr std::uint64_t BENCH_DOCUMENT_SEED = 0x59'4F'58'76'69'65'77ULL;

// Lines end in CR LF and so does the document. It opens with a red level-1
// heading, so that a watcher can tell from the screen when the first page
// has been shown.
std::string benchDocument();

// A document of the same kind with text of its own for every seed, of
// `bytes` bytes (at least 256, at most BENCH_DOCUMENT_BYTES).
std::string generatedDocument(std::uint64_t seed, std::size_t bytes);

// The documents of the throughput corpus: each of its own size, from about
// 1 KB to BENCH_DOCUMENT_BYTES, the same for the same index on every run.
std::string corpusDocument(std::uint32_t index);

}  // namespace yox::bench
