// The number syntaxes of tag values.
#include "render/number_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace yox::test {
namespace {

constexpr std::optional<std::int32_t> OUT_OF_RANGE = std::nullopt;

TEST(ReadNumber, ReadsEverySyntax) {
  const struct {
    std::string bytes;
    std::optional<std::int32_t> value;
  } cases[] = {
      // No digits.
      {"", 0},
      {"   ", 0},
      {"$", 0},
      {"%", 0},
      {"&", 0},
      {"&Z", 0},
      {"-", 0},
      {"- 5", 0},
      {"--5", 0},
      {"E5", 0},
      {"abc", 0},
      // "$" hexadecimal, either case, up to the first other byte.
      {"$FF", 255},
      {"$ff", 255},
      {"  $10", 16},
      {"$0000FF", 0xFF},
      {"$FF0000", 0xFF0000},
      {"$1G2", 1},
      {"$ 1", 0},
      {"$FFFFFFFF", -1},
      // "%" binary.
      {"%101", 5},
      {"%1012", 5},
      // "&" and the byte after it.
      {"&H1F", 31},
      {"&h1f", 31},
      {"&X101", 5},
      {"&x11", 3},
      {"&O17", 15},
      {"&o17", 15},
      {"&Q17", 15},
      {"&q18", 1},
      {"&O8", 0},
      {"&FF", 255},
      {"&1A", 26},
      // Decimal, as a real number truncated toward zero.
      {"255", 255},
      {"+255", 255},
      {"-255", -255},
      {"  42", 42},
      {"12ab", 12},
      {"2.9", 2},
      {"-2.9", -2},
      {"0.99", 0},
      {"-0.5", 0},
      {".5E1", 5},
      {"5.", 5},
      {"1.2.3", 1},
      {"1E3", 1000},
      {"1e3", 1000},
      {"1D2", 100},
      {"1d2", 100},
      {"1E+2", 100},
      {"1E", 1},
      {"1E+", 1},
      {"15E-1", 1},
      {"-15E-1", -1},
      {"2.147E9", 2147000000},
      {"9E-9999", 0},
      {"0E99999", 0},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      // Beyond the signed 32-bit range.
      {"2147483648", OUT_OF_RANGE},
      {"-2147483649", OUT_OF_RANGE},
      {"1E10", OUT_OF_RANGE},
      {"-3E9", OUT_OF_RANGE},
      {"2.15E9", OUT_OF_RANGE},
      {"1E99999", OUT_OF_RANGE},
  };
  for (const auto& c : cases) EXPECT_EQ(readNumber(c.bytes), c.value) << c.bytes;
}

}  // namespace
}  // namespace yox::test
