// The yoxview program itself, run as a child process on the headless host:
// its arguments, its messages and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare environ.
extern char** environ;

namespace {

// The status stays -1 when the pipe or the spawn failed or a signal ended the child, so it cannot
// equal an expected exit status, which lies in 0 to 255.
struct Outcome {
  int status = -1;
  std::string errors;
};

// Runs yoxview with these arguments and environment changes ("NAME=value" to
// set, "NAME" to remove), and collects what it wrote to standard error.
Outcome runYoxview(const std::vector<std::string>& args,
                   const std::vector<std::string>& environment) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // An inherited entry that a change names is dropped whether the change sets or removes it; the
    // next loop adds back only the changes with "=".
    bool replaced = false;
    for (const std::string& change : environment) {
      if (change.substr(0, change.find('=')) == name) replaced = true;
    }
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& change : environment) {
    if (change.find('=') != std::string::npos) env.push_back(change);
  }

  std::vector<std::string> argvText{YOXVIEW_BINARY};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings themselves, so argvText must be complete before they are
  // taken: growing the vector later could move the strings.
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed before the reading starts, or read would
  // never report the end of the pipe.
  close(pipeFds[1]);
  Outcome outcome;
  char chunk[512];
  // Reading to the end comes before waitpid, since a child that fills the pipe would block while
  // the parent waits for it.
  for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
    outcome.errors.append(chunk, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  if (spawned != 0) return outcome;
  int waitStatus = 0;
  waitpid(pid, &waitStatus, 0);
  if (WIFEXITED(waitStatus)) outcome.status = WEXITSTATUS(waitStatus);
  return outcome;
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "yoxview-cli-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the folder's real name only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::filesystem::path dir_;
};

struct Case {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* message;  // expected on standard error; empty: nothing of ours
};

TEST_F(CommandLineTest, ArgumentsFormOneNameAndEndWithTheirStatus) {
  write("two words.yox", "one\rtwo\r");
  write("say \"hi\".yox", "hi\r");
  write("big.yox", std::string(65536, 'x'));
  const std::string d = dir_.string() + "/";
  // Arguments are joined by one blank: "two" and "words.yox" name the file written above, while an
  // empty one between them gives two blanks and a name no file has. Error -2 shows as 254, as an
  // exit status keeps only its low 8 bits.
  const Case cases[] = {
      {"no document", {}, 0, ""},
      {"name split at its blank", {d + "two", "words.yox"}, 0, ""},
      {"name as one argument", {d + "two words.yox"}, 0, ""},
      {"quotes kept", {d + "say \"hi\".yox"}, 0, ""},
      {"missing file", {d + "missing.yox"}, 254, "yoxview Runtime Error -002"},
      {"blank joined twice",
       {d + "two", "", "words.yox"},
       254,
       "yoxview Runtime Error -002"},
      {"too large", {d + "big.yox"}, 77, "yoxview Runtime Error  077"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = runYoxview(c.args, {"YOXVIEW_HOST=headless"});
    EXPECT_EQ(outcome.status, c.status);
    // An empty message is found at position 0 of whatever was written, so for those cases only the
    // check below can fail.
    EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
    if (*c.message == '\0') {
      EXPECT_EQ(outcome.errors.find("Runtime Error"), std::string::npos);
    }
  }
}

TEST_F(CommandLineTest, WithoutADisplayItSaysSoAndEndsWithStatusOne) {
#ifndef YOX_WITH_QT
  GTEST_SKIP() << "built without the desktop host";
#endif
  // All four variables are removed so that the result does not depend on the desktop the tests are
  // run from.
  const Outcome outcome =
      runYoxview({write("doc.yox", "text\r")},
                 {"YOXVIEW_HOST", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.errors.find("no display"), std::string::npos) << outcome.errors;
  EXPECT_NE(outcome.errors.find("yoxrender"), std::string::npos) << outcome.errors;
}

}  // namespace
