// yoxrender run as a program from a test: a directory of the test's own,
// documents in it, and runs with standard output and error caught.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace yox::test {

struct RunResult {
  int status = -1;  // the exit status; -1 when a signal ended the program
  int signal = 0;   // the signal that ended it, or 0
  long maxResidentKiB = 0;
  std::string out;
  std::string err;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The text of a document of numbered lines, as many as `count`, each
// "line N" with N its scroll position.
std::string numberedLines(int count);

class YoxrenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path file(const std::string& name) const { return dir_ / name; }
  std::filesystem::path document(const std::string& name, const std::string& bytes) const;

  // Runs yoxrender with the arguments, behind the words of `wrapper` (a
  // command such as prlimit or setpriv that then runs it), and waits for it.
  RunResult run(const std::vector<std::string>& args,
                const std::vector<std::string>& wrapper = {}) const;
  // The same, started in the directory `cwd`.
  RunResult runIn(const std::vector<std::string>& args,
                  const std::filesystem::path& cwd) const;
  // Starts it the same way (in `cwd` when one is given) and returns at once;
  // finish() waits for it.
  pid_t start(const std::vector<std::string>& args,
              const std::vector<std::string>& wrapper = {},
              const std::filesystem::path& cwd = {}) const;
  RunResult finish(pid_t pid) const;

  std::filesystem::path dir_;
};

}  // namespace yox::test
