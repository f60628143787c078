// A process that ends in the middle of a test ends with the status it was
// given, and CTest counts a status of 0 as a pass, whatever the test had
// still to check. These tests run the viewer in-process, and the viewer
// ends the process when it ends; so every exit while a test runs is turned
// into a failure that names the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace yox::test {
namespace {

std::string runningTest;

class ExitGuard final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    runningTest = std::string(test.test_suite_name()) + "." + test.name();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { runningTest.clear(); }
};

void failAnExitInsideATest() {
  if (runningTest.empty()) return;
  std::fprintf(stderr, "the process ended inside the test %s\n", runningTest.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ExitGuard);
  return std::atexit(&failAnExitInsideATest) == 0;
}();

}  // namespace
}  // namespace yox::test
