/*
 * Starts the program at YOXRENDER_PATH as a child process and gathers how it ended and what it
 * wrote. run and runIn join two steps: start sends the child's output to two files in the test's
 * directory, and finish waits for the child and reads those files back. The file names are fixed
 * and start truncates them, so one run has to be finished before the next is started.
 */
#include "yoxrender_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace yox::test {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string numberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

void YoxrenderTest::SetUp() {
  dir_ = fs::temp_directory_path() /
         ("yoxrender-cli-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void YoxrenderTest::TearDown() { fs::remove_all(dir_); }

fs::path YoxrenderTest::document(const std::string& name,
                                 const std::string& bytes) const {
  writeFile(file(name), bytes);
  return file(name);
}

pid_t YoxrenderTest::start(const std::vector<std::string>& args,
                           const std::vector<std::string>& wrapper,
                           const fs::path& cwd) const {
  std::vector<std::string> all = wrapper;
  all.emplace_back(YOXRENDER_PATH);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which therefore must not change or go away before
  // the spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string out = file("stdout").string();
  const std::string err = file("stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // File actions run in the order they were added, so the output files are opened before the
  // directory changes.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  // The first word is looked up in PATH, so a wrapper can be given by its bare name. A failed
  // spawn gives -1, for which finish waits for nothing and leaves status at -1 and signal at 0.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

RunResult YoxrenderTest::finish(pid_t pid) const {
  RunResult result;
  if (pid > 0) {
    int wstatus = 0;
    struct rusage usage {};
    // wait4 also reports the child's resource usage; Linux gives ru_maxrss in KiB.
    wait4(pid, &wstatus, 0, &usage);
    result.maxResidentKiB = usage.ru_maxrss;
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  }
  result.out = readFile(file("stdout"));
  result.err = readFile(file("stderr"));
  return result;
}

RunResult YoxrenderTest::runIn(const std::vector<std::string>& args,
                               const fs::path& cwd) const {
  return finish(start(args, {}, cwd));
}

RunResult YoxrenderTest::run(const std::vector<std::string>& args,
                             const std::vector<std::string>& wrapper) const {
  return finish(start(args, wrapper));
}

}  // namespace yox::test
