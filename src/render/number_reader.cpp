// The number syntaxes of tag values.
#include "render/number_reader.h"

#include <cstddef>

namespace yox {

namespace {

constexpr int NO_DIGIT = -1;

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return NO_DIGIT;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of one base up to the first byte that is not one. The bits are
// gathered modulo 2^32 and then read as a signed number.
std::int32_t readDigits(std::string_view bytes, int base) {
  std::uint32_t value = 0;
  for (const char c : bytes) {
    const int digit = digitValue(c);
    if (digit == NO_DIGIT || digit >= base) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  return static_cast<std::int32_t>(value);
}

// A decimal real number, converted exactly: the digits are kept as an integer
// mantissa with a power of ten, so that truncation toward zero never suffers
// from rounding (2.147E9 is 2147000000, not one less). Only a value whose
// truncated magnitude exceeds the signed 32-bit range is refused.
std::optional<std::int32_t> readDecimal(std::string_view bytes) {
  constexpr std::uint64_t MANTISSA_LIMIT = 1'000'000'000'000'000'000u;  // 10^18
  constexpr std::int64_t EXPONENT_LIMIT = 1'000'000;
  constexpr std::uint64_t POSITIVE_LIMIT = 2'147'483'647u;
  constexpr std::uint64_t NEGATIVE_LIMIT = 2'147'483'648u;

  std::size_t i = 0;
  const auto more = [&] { return i < bytes.size(); };
  bool negative = false;
  if (more() && (bytes[i] == '+' || bytes[i] == '-')) {
    negative = bytes[i] == '-';
    ++i;
  }

  std::uint64_t mantissa = 0;
  std::int64_t scale = 0;
  for (; more() && isDecimalDigit(bytes[i]); ++i) {
    if (mantissa < MANTISSA_LIMIT) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(bytes[i] - '0');
    } else {
      ++scale;  // a digit beyond the mantissa's room still counts in size
    }
  }
  if (more() && bytes[i] == '.') {
    for (++i; more() && isDecimalDigit(bytes[i]); ++i) {
      if (mantissa < MANTISSA_LIMIT) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(bytes[i] - '0');
        --scale;
      }
    }
  }
  if (more() &&
      (bytes[i] == 'E' || bytes[i] == 'e' || bytes[i] == 'D' || bytes[i] == 'd')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < bytes.size() && (bytes[j] == '+' || bytes[j] == '-')) {
      negativeExponent = bytes[j] == '-';
      ++j;
    }
    std::int64_t exponent = 0;
    for (; j < bytes.size() && isDecimalDigit(bytes[j]); ++j) {
      if (exponent < EXPONENT_LIMIT) exponent = exponent * 10 + (bytes[j] - '0');
    }
    scale += negativeExponent ? -exponent : exponent;
  }

  if (mantissa == 0) return 0;
  const std::uint64_t limit = negative ? NEGATIVE_LIMIT : POSITIVE_LIMIT;
  std::uint64_t magnitude = mantissa;
  if (scale >= 0) {
    for (std::int64_t k = 0; k < scale && magnitude <= limit; ++k) magnitude *= 10;
  } else {
    for (std::int64_t k = 0; k < -scale && magnitude != 0; ++k) magnitude /= 10;
  }
  if (magnitude > limit) return std::nullopt;
  const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude)
                                      : static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::int32_t> readNumber(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  const std::string_view rest = bytes.substr(i);
  if (rest.empty()) return 0;

  switch (rest[0]) {
    case '$':
      return readDigits(rest.substr(1), 16);
    case '%':
      return readDigits(rest.substr(1), 2);
    case '&':
      if (rest.size() < 2) return 0;
      switch (rest[1]) {
        case 'H':
        case 'h':
          return readDigits(rest.substr(2), 16);
        case 'X':
        case 'x':
          return readDigits(rest.substr(2), 2);
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
          return readDigits(rest.substr(2), 8);
        default:
          return readDigits(rest.substr(1), 16);
      }
    default:
      return readDecimal(rest);
  }
}

}  // namespace yox
