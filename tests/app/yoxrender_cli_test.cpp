// yoxrender run as a program: its options, exit statuses and outputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "yoxrender_run.h"

namespace {

using yox::test::readFile;
using yox::test::RunResult;
using yox::test::YoxrenderTest;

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
      {""},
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
  const std::string trace = file("no/such/dir/t").string();
  const RunResult r = run({"--metrics", "fixed", "--trace", trace, doc});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "yoxrender: " + trace + ": No such file or directory\n");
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

  const std::string nowhere = file("no/such/dir/p.png").string();
  const RunResult unwritable = run({"-o", nowhere, doc});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "yoxrender: " + nowhere + ": No such file or directory\n");
}

// Words that the toolkit knows as its own options are the program's: a trace
// file named "-platform" and a document named "xcb" or "-stylesheet=...".
TEST_F(YoxrenderTest, ToolkitOptionWordsBelongToTheCommandLine) {
  const std::string missing = "yoxview Runtime Error -002\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--trace", "-platform", "xcb"},
        std::vector<std::string>{"--trace", "-", "--", "-stylesheet=nosuch.qss"},
        std::vector<std::string>{"--trace", "-", "--", "-reverse"}}) {
    const RunResult r = run(args, {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"});
    EXPECT_EQ(r.status, 254) << args[1] << ": " << r.err;
    EXPECT_EQ(r.err, missing);
  }
  EXPECT_FALSE(std::filesystem::exists("-platform"));
}

// A run that only traces keeps no pixels: its memory is that of a small page
// whatever --size says.
TEST_F(YoxrenderTest, TraceOnlyMemoryDoesNotGrowWithTheSize) {
  const std::string doc = document("a.yox", "<H1>Title</H>\r\nText").string();
  const RunResult small = run({"--size", "640x480", "--trace", "/dev/null", doc});
  const RunResult huge = run({"--size", "32767x32767", "--trace", "/dev/null", doc});
  ASSERT_EQ(small.status, 0) << small.err;
  ASSERT_EQ(huge.status, 0) << huge.err;
  EXPECT_LT(huge.maxResidentKiB, small.maxResidentKiB * 3 / 2)
      << small.maxResidentKiB << " KiB for 640x480";
}

// An image whose pixels cannot be had is reported as that, in one line, and
// leaves no file.
TEST_F(YoxrenderTest, ImageThatCannotBeAllocatedIsTooLarge) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitized program's shadow memory does not fit under the limit";
#endif
  const std::string doc = document("a.yox", "Text").string();
  const std::string out = file("page.png").string();
  const RunResult r = run({"--size", "20000x20000", "-o", out, doc},
                          {"prlimit", "--as=1000000000", "--"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "yoxrender: image of 20000\u00d720000 too large: 1600000000 bytes\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}
#endif

}  // namespace
