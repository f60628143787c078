// libFuzzer's entry for the tag step and the number reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/tag_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return yox::fuzz::tagFuzzInput(data, size);
}
