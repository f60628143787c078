// Test seams of the viewer's own rooms. Only tests, benchmarks and fuzz
// targets link this.
#pragma once

#include <cstdint>
#include <string>

namespace yox::testing {

// Puts every room's state back to a fresh process's values (each room keeps
// all of its state in one record, and each record is replaced by a fresh
// one) and restores the floating-point environment. Blocks and files the
// program held are not freed here: call platform::testing::resetPlatform()
// after it, which forgets them all.
void resetProgramState();

// The text shown for an error number, e.g. "yoxview Runtime Error -002".
std::string runtimeErrorText(std::int8_t number);

// The number of the last error raised, 0 before any.
std::int16_t lastErrorNumber();

}  // namespace yox::testing
