// yoxrender run as a program: its options, exit statuses and outputs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class YoxrenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("yoxrender-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(const std::string& name) const { return dir_ / name; }

  fs::path document(const std::string& name, const std::string& bytes) const {
    writeFile(file(name), bytes);
    return file(name);
  }

  // Runs yoxrender with the arguments; standard output and error are caught
  // in files.
  RunResult run(const std::vector<std::string>& args) const { return runIn(args, {}); }

  // The same, started in the directory `cwd` when one is given.
  RunResult runIn(const std::vector<std::string>& args, const fs::path& cwd) const {
    std::vector<std::string> all{YOXRENDER_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string out = file("stdout").string();
    const std::string err = file("stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    RunResult result;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int wstatus = 0;
      waitpid(pid, &wstatus, 0);
      result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
  }

  fs::path dir_;
};

TEST_F(YoxrenderTest, HelpPrintsTheUsageOnStandardOutput) {
  const RunResult r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: yoxrender [--size WxH] [--scroll N]", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(YoxrenderTest, BadOptionsGiveTheUsageAndStatus2) {
  const std::string doc = document("a.yox", "a").string();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", doc},
      {"--size", "0x10", doc},
      {"--size", "10", doc},
      {"--size", "40000x10", doc},
      {"--size", "10x10x", doc},
      {"--scroll", "x", doc},
      {"--scroll", "40000", doc},
      {"--metrics", "exact", doc},
      {"--trace"},
      {doc, doc},
      {"--thumbnail", "64", doc},
      {"--thumbnail", "0", "-o", "x.png", doc},
      {"--thumbnail", "64", "-o", "x.png", "--metrics", "fixed", doc},
      {"--metrics", "fixed", "-o", "x.png", doc},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find("yoxrender: "), std::string::npos) << shown;
    EXPECT_NE(r.err.find("usage: yoxrender"), std::string::npos) << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
}

// "-" alone is a document name, and after "--" every argument is one, even
// one that looks like an option.
TEST_F(YoxrenderTest, DashIsADocumentAndDoubleDashEndsTheOptions) {
  document("-", "dash");
  document("--size", "option");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string drawn;
  } cases[] = {
      {{"--metrics", "fixed", "--trace", "-", "-"}, 0, "\"text\":\"dash\""},
      {{"--metrics", "fixed", "--trace", "-", "--", "--size"}, 0, "\"text\":\"option\""},
      {{"--metrics", "fixed", "--trace", "-", "--", "-"}, 0, "\"text\":\"dash\""},
      {{"--metrics", "fixed", "--trace", "-", "--size"}, 2, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    const RunResult r = runIn(c.args, dir_);
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    if (!c.drawn.empty()) {
      EXPECT_NE(r.out.find(c.drawn), std::string::npos) << shown << r.out;
    }
  }
}

// The trace has the one paint, of the client size and the scroll position
// the scroll bar kept.
TEST_F(YoxrenderTest, TracesTheOnePaintAtSizeAndScroll) {
  const std::string doc = document("two words.yox", "l0\r\nl1\r\nl2").string();
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{}, "{\"op\":\"paint\",\"width\":640,\"height\":480,\"scroll\":0}\n"},
      {{"--size", "100x20", "--scroll", "1"},
       "{\"op\":\"paint\",\"width\":100,\"height\":20,\"scroll\":1}\n"},
      {{"--scroll", "99"},
       "{\"op\":\"paint\",\"width\":640,\"height\":480,\"scroll\":2}\n"},
      {{"--scroll", "-5"},
       "{\"op\":\"paint\",\"width\":640,\"height\":480,\"scroll\":0}\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--metrics", "fixed", "--trace", "-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(doc);
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.expected);
  }
}

TEST_F(YoxrenderTest, TraceFileHoldsWhatStandardOutputWouldShow) {
  const std::string doc = document("a.yox", "<B>a</B> b\r\n<LINE>").string();
  const RunResult toStdout = run({"--metrics", "fixed", "--trace", "-", doc});
  const RunResult toFile =
      run({"--metrics", "fixed", "--trace", file("t").string(), doc});
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(readFile(file("t")), toStdout.out);
  EXPECT_NE(toStdout.out.find("\"op\":\"line\""), std::string::npos);
}

// Run-time errors end yoxrender as they end the viewer; a colour value out of
// range does not.
TEST_F(YoxrenderTest, ExitStatusIsTheViewers) {
  const RunResult missing =
      run({"--metrics", "fixed", "--trace", "-", file("none.yox").string()});
  EXPECT_EQ(missing.status, 254);
  EXPECT_EQ(missing.err, "yoxview Runtime Error -002\n");
  EXPECT_EQ(missing.out, "");

  const RunResult tooLarge =
      run({"--metrics", "fixed", document("big.yox", std::string(65536, 'a')).string()});
  EXPECT_EQ(tooLarge.status, 77);
  EXPECT_EQ(tooLarge.err, "yoxview Runtime Error  077\n");

  const RunResult colour = run({"--metrics", "fixed", "--trace", "-",
                                document("c.yox", "<COLOR K 1E10>x").string()});
  EXPECT_EQ(colour.status, 0);
  EXPECT_NE(colour.out.find("\"text\":\"x\""), std::string::npos);
  EXPECT_NE(colour.out.find("\"bg\":16777215"), std::string::npos);
}

TEST_F(YoxrenderTest, TraceFileThatCannotBeWrittenIsAFailure) {
  const std::string doc = document("a.yox", "a").string();
  const RunResult r =
      run({"--metrics", "fixed", "--trace", file("no/such/dir/t").string(), doc});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos);
}

#ifndef YOX_WITH_QT
TEST_F(YoxrenderTest, FontsNeedTheDesktopHost) {
  const RunResult r = run({document("a.yox", "a").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("not available"), std::string::npos);
}
#else
// Width and height from a PNG file's header.
std::pair<int, int> pngSize(const std::string& png) {
  const auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) |
           static_cast<unsigned char>(png[at + 3]);
  };
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  return {word(16), word(20)};
}

TEST_F(YoxrenderTest, WritesThePageAndItsThumbnailAsPng) {
  const std::string doc = document("a.yox", "<H1>Title</H>\r\nText").string();
  const RunResult page = run({"--size", "320x200", "-o", file("page.png").string(), doc});
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(pngSize(readFile(file("page.png"))), (std::pair<int, int>{320, 200}));

  const RunResult thumb =
      run({"--size", "320x200", "--thumbnail", "64", "-o", file("t.png").string(), doc});
  EXPECT_EQ(thumb.status, 0) << thumb.err;
  EXPECT_EQ(pngSize(readFile(file("t.png"))), (std::pair<int, int>{64, 40}));

  const RunResult unwritable = run({"-o", file("no/such/dir/p.png").string(), doc});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos);
}
#endif

}  // namespace
