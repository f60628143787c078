// libFuzzer's entry for the page renderer.
#include <cstddef>
#include <cstdint>

#include "fuzz/render_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return yox::fuzz::renderFuzzInput(data, size);
}
