// yoxrender run as a program: its options, exit statuses and outputs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "corpus.h"
#include "png_pixels.h"
#include "yoxrender_run.h"

namespace {

using yox::test::numberedLines;
using yox::test::readFile;
using yox::test::RunResult;
using yox::test::writeFile;
using yox::test::YoxrenderTest;
namespace fs = std::filesystem;

// The usage and the version, the one that the build was made with, go to
// standard output; one that takes nothing is a failure.
TEST_F(YoxrenderTest, HelpAndVersionGoToStandardOutput) {
  const std::string usage = "usage: yoxrender [--size WxH] [--scroll N]";
  const struct {
    std::vector<std::string> args;
    std::string starts;
  } cases[] = {
      {{"--help"}, usage},
      {{"-h"}, usage},
      {{"--version"}, "yoxrender " YOX_VERSION "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with(c.starts)) << r.out;
    if (c.args.front() == "--version") {
      EXPECT_EQ(r.out, c.starts);
    }
    EXPECT_EQ(r.err, "");
  }
  const RunResult closed = run({"--version"}, {"sh", "-c", "exec \"$0\" \"$@\" >&-"});
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "yoxrender: standard output: Bad file descriptor\n");
}

TEST_F(YoxrenderTest, BadOptionsGiveTheUsageAndStatus2) {
  const std::string doc = document("a.yox", "a").string();
  const struct {
    std::vector<std::string> args;
    std::string said = {};  // what the message has to name, where it matters
  } cases[] = {
      {{}},
      {{"--bogus", doc}},
      {{"--size", "0x10", doc}},
      {{"--size", "10", doc}},
      {{"--size", "40000x10", doc}},
      {{"--size", "10x10x", doc}},
      {{"--scroll", "x", doc}},
      {{"--scroll", "40000", doc}},
      {{"--metrics", "exact", doc}},
      {{"--trace"}},
      {{doc, doc}},
      {{""}},
      {{"--thumbnail", "64", doc}},
      {{"--thumbnail", "0", "-o", "x.png", doc}},
      {{"--thumbnail", "64", "-o", "x.png", "--metrics", "fixed", doc}},
      {{"--metrics", "fixed", "-o", "x.png", doc}},
      {{"-o", "x.txt", doc}},
      {{"-o", "x", doc}, "--format"},
      {{"-o", "png.d/x", doc}},
      {{"--scale", "2", doc}},
      {{"--scale", "0", "-o", "x.png", doc}},
      {{"--scale", "17", "-o", "x.png", doc}},
      {{"--scale", "1e1", "-o", "x.png", doc}},
      {{"--scale", "2", "--thumbnail", "64", "-o", "x.png", doc}},
      {{"--pages", "all", doc}},
      {{"--pages", "2", "-o", "x.pdf", doc}},
      {{"--pages", "all", "--scroll", "3", "-o", "x.pdf", doc}},
      {{"--pages", "all", "--thumbnail", "64", "-o", "x-%d.png", doc}},
      {{"--pages", "all", "-o", "x.png", doc}},
      {{"--pages", "all", "-o", "x-%s.svg", doc}},
      {{"--pages", "all", "-o", "x-%d-%d.png", doc}},
      {{"--pages", "all", "--format", "svg", "-o", "x", doc}},
      {{"--format", doc}},
      {{"-o", "-", doc}, "--format"},
      {{"--format", "gif", "-o", "x.png", doc}, "--format needs png, pdf or svg"},
      {{"--format", "png", doc}, "--format needs -o"},
      {{"--thumbnail", "64", "--scroll", "3", "-o", "x.png", doc}, "no --scroll"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find("yoxrender: "), std::string::npos) << shown;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << shown << r.err;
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

// What a command prints on its standard output, and its status.
RunResult shell(const std::string& command) {
  RunResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.out.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Ink (grey below the middle) of one image with no ink of the other within
// one pixel of it, per pixel inked in either; 1 when the sizes differ. Other
// rasterisers smooth glyph edges their own way, which moves ink by less than
// a pixel; a word out of place moves it by many.
double unmatchedInk(const platform::raster::test::Pixels& a,
                    const platform::raster::test::Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1.0;
  const auto inkAt = [](const platform::raster::test::Pixels& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * p.width + x);
    return 299 * p.rgb[i] + 587 * p.rgb[i + 1] + 114 * p.rgb[i + 2] < 128 * 1000;
  };
  const auto near = [&](const platform::raster::test::Pixels& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (inkAt(p, x + dx, y + dy)) return true;
      }
    }
    return false;
  };
  std::size_t unmatched = 0, inked = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const bool inA = inkAt(a, x, y), inB = inkAt(b, x, y);
      inked += inA || inB ? 1 : 0;
      unmatched += (inA && !near(b, x, y)) || (inB && !near(a, x, y)) ? 1 : 0;
    }
  }
  return inked == 0 ? 0.0 : static_cast<double>(unmatched) / static_cast<double>(inked);
}

constexpr const char* PAGE =
    "<H1>Quarterly</H>\r\nPlain words, <B>bold words</B> and <I>slanted words</I>.\r\n"
    "<FONT R>Serif words</FONT> and <FONT T>mono words</FONT>.\r\n<LINE>\r\n"
    "<COLOR K $00FFFF>Behind</COLOR> the rule.";

// yoxrender needs no desktop toolkit at all, and a run that writes a PNG
// page (or nothing) maps none of cairo's libraries: only PDF and SVG pages
// load them, through the module of the vector writers. Nor does it map
// fontconfig, when every face is found where its package put it (cairo
// itself links it for the vector pages).
TEST_F(YoxrenderTest, LinksNoToolkitAndLoadsCairoOnlyForVectorPages) {
  const RunResult ldd = shell(std::string("ldd '") + YOXRENDER_PATH + "'");
  ASSERT_EQ(ldd.status, 0);
  EXPECT_NE(ldd.out.find("libfreetype"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find("libcairo"), std::string::npos) << ldd.out;
  std::string lower = ldd.out;
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lower.find("qt"), std::string::npos) << ldd.out;

  const std::string doc = document("a.yox", PAGE).string();
  for (const auto& [name, loadsCairo] :
       {std::pair{"page.png", false}, {"page.pdf", true}, {"page.svg", true}}) {
    // The dynamic linker names every library it loads on standard error.
    const RunResult r = run({"-o", file(name).string(), doc}, {"env", "LD_DEBUG=libs"});
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(r.err.find("libcairo.so") != std::string::npos, loadsCairo) << name;
    if (!loadsCairo) {
      EXPECT_EQ(r.err.find("libfontconfig.so"), std::string::npos) << name;
    }
    EXPECT_TRUE(fs::is_regular_file(file(name))) << name;
  }
}

// The vector writers are a module under the program's library directory: a
// copy of the program alone in a directory still writes PNG pages, and for
// a PDF says in one line what is missing, with status 1 and no file. The
// module's name is quoted as every name in a message, so that a directory
// with a newline in its name does not break the line.
TEST_F(YoxrenderTest, WithoutTheVectorModuleOnlyVectorPagesFail) {
  const std::string doc = document("a.yox", "a").string();
  // Where the program looks for the module, from its own directory.
  const std::string module =
      fs::path(YOX_VECTOR_MODULE_PATH)
          .lexically_relative(fs::path(YOXRENDER_PATH).parent_path())
          .string();
  // Built by appending: GCC 12 warns falsely on "'" + a temporary string.
  std::string newline = "'";
  newline += file("new").string();
  newline += "'$'\\n''line/bin/";
  newline += module;
  newline += "'";
  const struct {
    std::string place;   // where the program's copy is, under the test's directory
    std::string quoted;  // the module's name there as the message quotes it
  } cases[] = {
      {"alone/bin", file("alone/bin").string() + "/" + module},
      {"new\nline/bin", newline},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    const fs::path alone = file(c.place);
    fs::create_directories(alone);
    fs::copy_file(YOXRENDER_PATH, alone / "yoxrender");
    // Built by appending: GCC 12 warns falsely on "'" + a temporary string.
    const auto runAlone = [&](const std::string& output) {
      std::string command = "'";
      command += (alone / "yoxrender").string();
      command += "' -o '";
      command += file(output).string();
      command += "' '";
      command += doc;
      command += "' 2>&1";
      return shell(command);
    };
    const RunResult png = runAlone("a.png");
    EXPECT_EQ(png.status, 0) << png.out;
    EXPECT_TRUE(fs::is_regular_file(file("a.png")));
    const RunResult pdf = runAlone("a.pdf");
    EXPECT_EQ(pdf.status, 1);
    EXPECT_EQ(pdf.out,
              "yoxrender: cannot load the PDF and SVG writers from " + c.quoted +
                  ": cannot open shared object file: No such file or directory\n");
    EXPECT_FALSE(fs::exists(file("a.pdf")));
    fs::remove(file("a.png"));
  }
}

// The document's faces are found where their packages put them, without
// fontconfig, whose start-up costs as much as drawing the page: with its
// configuration gone it would complain on standard error.
TEST_F(YoxrenderTest, FindsTheFacesWithoutFontconfig) {
  const std::string doc =
      document("a.yox", "a <B>b</B> <I>c</I> <FONT R>d</FONT> <FONT T>e</FONT>").string();
  ::setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1);
  const RunResult r = run({"-o", file("page.pdf").string(), doc});
  ::unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(YoxrenderTest, WritesThePageAsPngAtAnyScale) {
  const std::string doc = document("a.yox", PAGE).string();
  const struct {
    std::vector<std::string> args;
    std::pair<int, int> size;
  } cases[] = {
      {{"--size", "320x200"}, {320, 200}},
      {{"--size", "320x200", "--scale", "2"}, {640, 400}},
      {{"--size", "320x200", "--scale", "0.5"}, {160, 100}},
      {{"--size", "320x200", "--thumbnail", "64"}, {64, 40}},
      {{"--size", "480x640", "--thumbnail", "1024"}, {768, 1024}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", file("page.png").string(), doc});
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pngSize(readFile(file("page.png"))), c.size) << args[args.size() - 4];
  }
}

// A scale changes the pixels per pixel and nothing of the layout, and a
// thumbnail is the page drawn at its scale, never an image enlarged.
TEST_F(YoxrenderTest, ScaleKeepsTheLayoutAndThumbnailsAreDrawnAtTheirScale) {
  const std::string doc = document("a.yox", PAGE).string();
  const RunResult plain = run({"--size", "480x640", "--trace", "-", doc});
  const RunResult scaled = run({"--size", "480x640", "--scale", "1.6", "--trace", "-",
                                "-o", file("scaled.png").string(), doc});
  const RunResult thumb = run({"--size", "480x640", "--thumbnail", "1024", "--trace", "-",
                               "-o", file("thumb.png").string(), doc});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(scaled.out, plain.out);
  EXPECT_EQ(thumb.out, plain.out);
  EXPECT_EQ(readFile(file("thumb.png")), readFile(file("scaled.png")));
}

TEST_F(YoxrenderTest, PdfKeepsTheTextAndEmbedsTheFaces) {
  const std::string doc = document("a.yox", PAGE).string();
  const std::string pdf = file("page.pdf").string();
  const RunResult r = run({"--size", "640x480", "-o", pdf, doc});
  ASSERT_EQ(r.status, 0) << r.err;

  const RunResult text = shell("pdftotext -layout '" + pdf + "' -");
  EXPECT_EQ(text.status, 0);
  for (const char* words : {"Quarterly", "Plain words, bold words and slanted words.",
                            "Serif words", "mono words", "Behind the rule."}) {
    EXPECT_NE(text.out.find(words), std::string::npos) << words << " in\n" << text.out;
  }
  // Each face drawn, embedded as a subset (a tag before its name).
  const RunResult fonts = shell("pdffonts '" + pdf + "'");
  EXPECT_EQ(fonts.status, 0);
  for (const char* face : {"+LiberationSans-Bold ", "+LiberationSans-Italic ",
                           "+LiberationSans ", "+LiberationSerif ", "+LiberationMono "}) {
    const std::size_t at = fonts.out.find(face);
    ASSERT_NE(at, std::string::npos) << face << " in\n" << fonts.out;
    const std::string line = fonts.out.substr(at, fonts.out.find('\n', at) - at);
    EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;
  }
  // 640 x 480 pixels at 96 per inch.
  EXPECT_NE(shell("pdfinfo '" + pdf + "'").out.find("Page size:       480 x 360 pts"),
            std::string::npos);
}

// The elements of a tagged PDF's structure below its document element, each
// as its tag and its text, in the order of the tree, as poppler reads them.
std::vector<std::pair<std::string, std::string>> structureOf(const std::string& pdf) {
  std::istringstream text(shell("pdfinfo -struct-text '" + pdf + "'").out);
  std::vector<std::pair<std::string, std::string>> elements;
  for (std::string line; std::getline(text, line);) {
    if (line.rfind("    \"", 0) == 0 && !elements.empty()) {
      elements.back().second = line.substr(5, line.size() - 6);
    } else if (line.rfind("  ", 0) == 0 && line[2] != ' ') {
      elements.emplace_back(line.substr(2, line.find(' ', 2) - 2), "");
    }
  }
  return elements;
}

// A PDF names yoxrender as its creator, is titled with the document's file
// name and tagged: every line of text is an element, H1 to H6 for a line
// that starts in a heading's look, P for others, in reading order, with a
// space between every two words, however short, and where a tab leaves room.
TEST_F(YoxrenderTest, PdfIsTitledAndTaggedLineByLine) {
  fs::create_directory(file("notes"));
  const std::string doc = document("notes/my notes.yox",
                                   "<H2>Chapter</H>\r\nBody text here.\r\n"
                                   "<H6>Small <B>print</B></H>\r\np q r s t\r\n"
                                   "before\ttab\r\n<B>Bold</B>, not <H1>a heading")
                              .string();
  const std::string pdf = file("page.pdf").string();
  const RunResult r = run({"-o", pdf, doc});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string info = shell("pdfinfo '" + pdf + "'").out;
  EXPECT_NE(info.find("Creator:         yoxrender\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           my notes.yox\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Tagged:          yes\n"), std::string::npos) << info;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"H2", "Chapter"},  {"P", "Body text here."}, {"H6", "Small print"},
      {"P", "p q r s t"}, {"P", "before tab"},      {"P", "Bold, not a heading"}};
  EXPECT_EQ(structureOf(pdf), expected);
  // Text extraction in the order of the page's content reads the words as
  // they are; poppler's reading order takes a line of nothing but one-letter
  // words for letter-spaced text and joins them, in Chromium's PDF as well.
  EXPECT_NE(shell("pdftotext -raw '" + pdf + "' -").out.find("\np q r s t\n"),
            std::string::npos);
}

// A name that is not UTF-8 is read in the viewer's character set for the
// title, which must be UTF-8.
TEST_F(YoxrenderTest, PdfTitleOfANameThatIsNotUtf8) {
  const std::string doc = document("caf\xE9.yox", "text").string();
  const std::string pdf = file("page.pdf").string();
  const RunResult r = run({"-o", pdf, doc});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(shell("pdfinfo '" + pdf + "'").out.find("Title:           caf\u00E9.yox\n"),
            std::string::npos);
}

// The whole tour as one PDF: its headings at their levels, and every line
// once, in the order that text extraction finds them on the pages.
TEST_F(YoxrenderTest, PdfOfTheTourTagsItsHeadingsAtTheirLevels) {
  const std::string pdf = file("tour.pdf").string();
  const RunResult r =
      run({"--pages", "all", "-o", pdf, YOX_SOURCE_DIR "/examples/tour.yox"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto elements = structureOf(pdf);
  std::vector<std::pair<std::string, std::string>> headings;
  std::vector<std::string> lines;
  for (const auto& [tag, text] : elements) {
    if (tag != "P") headings.emplace_back(tag, text);
    std::istringstream words(text);
    std::string line, word;
    while (words >> word) line += (line.empty() ? "" : " ") + word;
    lines.push_back(line);
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"H1", "A Tour of YOX"},
      {"H3", "Styles"},
      {"H3", "Faces"},
      {"H3", "Text colours"},
      {"H3", "Background colours"},
      {"H3", "Headings"},
      {"H1", "Heading 1, <H1>"},
      {"H2", "Heading 2, <H2>"},
      {"H3", "Heading 3, <H3>"},
      {"H4", "Heading 4, <H4>"},
      {"H5", "Heading 5, <H5>"},
      {"H6", "Heading 6, <H6>"},
      {"H5", "In a heading, </B> ends only the bold"},
      {"H3", "Closed early with </H>"},
      {"H3", "Rules"},
      {"H3", "Tabs"},
      {"H3", "The < sign and lower case"},
      {"H3", "Good to know"},
      {"H5", "An italic red heading ended by </H>"},
  };
  EXPECT_EQ(headings, expected);
  std::istringstream text(shell("pdftotext -raw '" + pdf + "' -").out);
  std::vector<std::string> extracted;
  for (std::string line; std::getline(text, line);) {
    std::istringstream words(line);
    std::string joined, word;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty()) extracted.push_back(joined);
  }
  EXPECT_EQ(lines, extracted);
}

// The words of a text, a no-break space counting as a space.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool noBreakSpace = text.compare(i, 2, "\u00A0") == 0;
    if (noBreakSpace || std::isspace(static_cast<unsigned char>(text[i]))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      i += noBreakSpace ? 1 : 0;
    } else {
      word += text[i];
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Every document of the corpus as one PDF: titled, tagged, and the words of
// its elements in the order that text extraction reads them off the pages,
// which reads as well what the elements leave out (the lines that a page's
// foot cuts, soft hyphens).
TEST_F(YoxrenderTest, PdfOfEveryCorpusDocumentIsTaggedInReadingOrder) {
  const std::vector<fs::path> documents = yox::test::corpus();
  ASSERT_GE(documents.size(), 8u);
  const std::string pdf = file("corpus.pdf").string();
  for (const fs::path& path : documents) {
    SCOPED_TRACE(path.filename().string());
    const RunResult r = run({"--pages", "all", "-o", pdf, path.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string info = shell("pdfinfo '" + pdf + "'").out;
    EXPECT_NE(info.find("Title:           " + path.filename().string() + "\n"),
              std::string::npos);
    EXPECT_NE(info.find("Tagged:          yes\n"), std::string::npos);
    std::vector<std::string> tagged;
    for (const auto& element : structureOf(pdf)) {
      for (std::string& word : wordsOf(element.second)) tagged.push_back(std::move(word));
    }
    const std::vector<std::string> extracted =
        wordsOf(shell("pdftotext -raw '" + pdf + "' -").out);
    std::size_t found = 0;
    for (const std::string& word : extracted) {
      if (found < tagged.size() && word == tagged[found]) ++found;
    }
    EXPECT_EQ(found, tagged.size())
        << "tagged word " << found << " of " << tagged.size() << " not in order";
  }
}

// A line that a page's foot cuts through is an element once, on the page
// that shows it whole.
TEST_F(YoxrenderTest, PdfTagsALineCutByThePageFootOnce) {
  const std::string doc = document("c.yox", "a\r\nb\r\nc\r\nd").string();
  const std::string pdf = file("c.pdf").string();
  const RunResult r = run({"--size", "200x40", "--pages", "all", "-o", pdf, doc});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"P", "a"}, {"P", "b"}, {"P", "c"}, {"P", "d"}};
  EXPECT_EQ(structureOf(pdf), expected);
}

// The vector pages, rendered back at 96 pixels per inch by other programs,
// put the ink where the PNG has it.
TEST_F(YoxrenderTest, PdfAndSvgRenderLikeThePng) {
  const std::string doc = document("a.yox", PAGE).string();
  const std::string png = file("page.png").string();
  const std::string pdf = file("page.pdf").string();
  const std::string svg = file("page.svg").string();
  for (const std::string& out : {png, pdf, svg}) {
    const RunResult r = run({"--size", "640x480", "-o", out, doc});
    ASSERT_EQ(r.status, 0) << out << ": " << r.err;
  }
  ASSERT_EQ(shell("pdftoppm -r 96 -png -singlefile '" + pdf + "' '" +
                  file("from-pdf").string() + "'")
                .status,
            0);
  ASSERT_EQ(shell("rsvg-convert -o '" + file("from-svg.png").string() + "' '" + svg + "'")
                .status,
            0);
  using platform::raster::test::decodePng;
  const auto page = decodePng(readFile(png));
  const auto fromPdf = decodePng(readFile(file("from-pdf.png")));
  const auto fromSvg = decodePng(readFile(file("from-svg.png")));
  // Measured: 0.04 % of the ink from the PDF (poppler) and none from the SVG
  // (librsvg) is unmatched; the page two pixels lower leaves 27 % unmatched.
  constexpr double TOLERANCE = 0.01;
  EXPECT_LT(unmatchedInk(page, fromPdf), TOLERANCE);
  EXPECT_LT(unmatchedInk(page, fromSvg), TOLERANCE);
  auto lower = page;
  const std::size_t rows = 2 * 3 * static_cast<std::size_t>(page.width);
  std::copy(page.rgb.begin(), page.rgb.end() - static_cast<long>(rows),
            lower.rgb.begin() + static_cast<long>(rows));
  EXPECT_GT(unmatchedInk(page, lower), 10 * TOLERANCE);
}

// An image too large is refused before it is drawn, and a failed output
// leaves what was there as it was and no temporary behind.
TEST_F(YoxrenderTest, OutputFailuresAreOneMessageAndLeaveNothingBehind) {
  const std::string doc = document("a.yox", "a").string();
  const RunResult huge =
      run({"--size", "32767x32767", "-o", file("big.png").string(), doc});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.err,
            "yoxrender: image of 32767\u00D732767 too large: 4294705156 bytes\n");
  const RunResult scaled =
      run({"--size", "640x480", "--scale", "16", "-o", file("big.png").string(), doc});
  EXPECT_EQ(scaled.status, 1);
  EXPECT_EQ(scaled.err,
            "yoxrender: image of 10240\u00D77680 too large: 314572800 bytes\n");
  EXPECT_FALSE(fs::exists(file("big.png")));

  const std::string nowhere = file("no/such/dir/p.png").string();
  const RunResult unwritable = run({"-o", nowhere, doc});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "yoxrender: " + nowhere + ": No such file or directory\n");

  // A directory in the output's place stays, with nothing left in or beside it.
  fs::create_directory(file("taken.pdf"));
  const RunResult taken = run({"-o", file("taken.pdf").string(), doc});
  EXPECT_EQ(taken.status, 1);
  EXPECT_TRUE(fs::is_directory(file("taken.pdf")));
  EXPECT_TRUE(fs::is_empty(file("taken.pdf")));

  // A document that cannot be read ends the program before any output.
  writeFile(file("kept.png"), "kept");
  const RunResult missing =
      run({"-o", file("kept.png").string(), file("none.yox").string()});
  EXPECT_EQ(missing.status, 254);
  EXPECT_EQ(readFile(file("kept.png")), "kept");

  // And no temporary of any of them beside them.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    for (const char* output : {"big.png", "taken.pdf", "kept.png"}) {
      EXPECT_TRUE(name == output || name.rfind(output, 0) != 0) << name;
    }
  }
}

// Every page starts at the first line that the page before did not show
// whole: 480 / 16 = 30 lines a page, no line lost, none twice.
TEST_F(YoxrenderTest, AllPagesAreThePagesOfScrollingPageByPage) {
  const std::string doc = document("a.yox", numberedLines(100)).string();
  const std::string pdf = file("all.pdf").string();
  const RunResult r = run({"--pages", "all", "--trace", "-", "-o", pdf, doc});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(shell("pdfinfo '" + pdf + "'").out.find("Pages:           4\n"),
            std::string::npos);
  // Each page's lines, first and last.
  const struct {
    int page;
    int first, last;
  } pages[] = {{1, 0, 29}, {2, 30, 59}, {3, 60, 89}, {4, 90, 99}};
  for (const auto& p : pages) {
    const std::string n = std::to_string(p.page);
    std::istringstream text(
        shell("pdftotext -f " + n + " -l " + n + " '" + pdf + "' -").out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line != "\f") lines.push_back(line);
    }
    std::vector<std::string> expected;
    for (int i = p.first; i <= p.last; ++i)
      expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(lines, expected) << "page " << p.page;
  }
  // One paint per page in the trace, at the pages' positions.
  for (const char* paint :
       {"\"scroll\":0}", "\"scroll\":30}", "\"scroll\":60}", "\"scroll\":90}"}) {
    EXPECT_NE(r.out.find(paint), std::string::npos) << paint;
  }

  // The same pages as numbered PNG and SVG files.
  for (const std::string pattern : {"page-%03d.png", "%d.svg"}) {
    const RunResult files = run({"--pages", "all", "-o", file(pattern).string(), doc});
    ASSERT_EQ(files.status, 0) << files.err;
  }
  for (const char* name : {"page-001.png", "page-004.png", "1.svg", "4.svg"}) {
    EXPECT_TRUE(fs::exists(file(name))) << name;
  }
  EXPECT_FALSE(fs::exists(file("page-005.png")));
  EXPECT_FALSE(fs::exists(file("5.svg")));
}

// A page whose first line alone does not fit still moves on by one line,
// so every document ends, and a page that is cut through a line repeats it.
TEST_F(YoxrenderTest, AllPagesEndWhenLinesDoNotFit) {
  const std::string doc =
      document("h.yox", "<H1>One</H>\r\n<H1>Two</H>\r\nthree").string();
  const std::string pdf = file("h.pdf").string();
  const RunResult r = run({"--size", "200x20", "--pages", "all", "-o", pdf, doc});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(shell("pdfinfo '" + pdf + "'").out.find("Pages:           3\n"),
            std::string::npos);

  // 40 pixels hold two lines of 16 and the top of the third, which the next
  // page shows again from its start.
  const std::string cut = document("c.yox", "a\r\nb\r\nc\r\nd").string();
  const RunResult c =
      run({"--size", "200x40", "--pages", "all", "--trace", "-", "-o", pdf, cut});
  ASSERT_EQ(c.status, 0) << c.err;
  std::string drawn;
  std::istringstream trace(c.out);
  for (std::string line; std::getline(trace, line);) {
    const std::size_t text = line.find("\"text\":\"");
    if (line.find("\"op\":\"paint\"") != std::string::npos) {
      drawn += line.substr(line.find("\"scroll\":") + 9, 1) + ":";
    } else if (text != std::string::npos) {
      drawn += line.substr(text + 8, 1);
    }
  }
  EXPECT_EQ(drawn, "0:abc2:cd");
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

// An image larger than the host makes any is refused before it is drawn,
// in one line, and leaves no file. The largest one that it makes is drawn
// and compressed band by band, so that an address space far smaller than
// its pixels still takes it whole.
TEST_F(YoxrenderTest, TooLargeImagesAreRefusedAndTheLargestNeedsOnlyABand) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitized program's shadow memory does not fit under the limit";
#endif
  const std::string doc = document("a.yox", "Text").string();
  const std::string out = file("page.png").string();
  const RunResult huge = run({"--size", "20000x20000", "-o", out, doc},
                             {"prlimit", "--as=1000000000", "--"});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.err,
            "yoxrender: image of 20000\u00d720000 too large: 1600000000 bytes\n");
  EXPECT_FALSE(std::filesystem::exists(out));
  const RunResult largest =
      run({"--size", "8192x8192", "-o", out, doc}, {"prlimit", "--as=100000000", "--"});
  EXPECT_EQ(largest.status, 0) << largest.err;
  EXPECT_EQ(pngSize(readFile(out)), std::make_pair(8192, 8192));
}

// Memory that runs out anywhere in a run ends it with one line and status 1,
// never a crash and never a page that is not the page (a face or a glyph
// left out for want of memory): a file replaced through a temporary keeps
// its old bytes, an empty file written in place is empty again, and nothing
// else is left beside them. The viewer's own memory failure, a document
// that gets no block, stays its run-time error.
// The limits of address space go up in small steps from the least under
// which the dynamic linker maps the program at all (status 127 below it:
// none of the program has run) to the first under which the run succeeds,
// so that memory runs out at every stage in turn: the start, the load, the
// paint with its faces and the writing of the page with its glyphs.
TEST_F(YoxrenderTest, OutOfMemoryAnywhereIsOneLineAndLeavesTheOutputsAsTheyWere) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitized program's shadow memory does not fit under the limit";
#endif
  const std::string tour = YOX_SOURCE_DIR "/examples/tour.yox";
  const std::string large = document("large.yox", numberedLines(6000)).string();
  const std::string noBlock = "yoxview Runtime Error -012\n";
  const struct {
    std::vector<std::string> args;  // OUT/ is where the outputs go
    long step;
    std::string seen;  // a line that some limit must end the run with
  } cases[] = {
      {{"--size", "8192x8192", "--trace", "OUT/emptied.trace", "-o", "OUT/kept.png",
        tour},
       50'000,
       "yoxrender: out of memory while drawing a page of 8192\u00D78192\n"},
      {{"--size", "200x100", "--trace", "OUT/kept.trace", "-o", "OUT/emptied.png", tour},
       20'000,
       "yoxrender: out of memory while drawing a page of 200\u00D7100\n"},
      {{"--metrics", "fixed", "--trace", "OUT/kept.trace", large}, 10'000, noBlock},
  };
  // The outputs of a run in `dir`: an old file and an empty one of each kind.
  const auto prepare = [](const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directory(dir);
    for (const char* kind : {"png", "trace"}) {
      writeFile(dir / (std::string("kept.") + kind), "old");
      writeFile(dir / (std::string("emptied.") + kind), "");
    }
  };
  const auto contents = [](const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
      files[entry.path().filename().string()] = readFile(entry.path());
    }
    return files;
  };
  const auto argsFor = [](std::vector<std::string> args, const fs::path& dir) {
    for (std::string& arg : args) {
      if (arg.starts_with("OUT/")) arg = (dir / arg.substr(4)).string();
    }
    return args;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const fs::path expected = file("expected"), outputs = file("out");
    prepare(expected);
    ASSERT_EQ(run(argsFor(c.args, expected)).status, 0);
    prepare(outputs);
    const auto untouched = contents(outputs);
    std::vector<std::string> lines;
    bool succeeded = false;
    for (long limit = 6'000'000; limit < 64'000'000 && !succeeded; limit += c.step) {
      prepare(outputs);
      const RunResult r = run(argsFor(c.args, outputs),
                              {"prlimit", "--as=" + std::to_string(limit), "--"});
      if (r.status == 127 && lines.empty()) continue;
      SCOPED_TRACE("--as=" + std::to_string(limit) + ": " + r.err);
      succeeded = r.status == 0;
      if (succeeded) {
        EXPECT_TRUE(contents(outputs) == contents(expected)) << "not the page";
        break;
      }
      EXPECT_TRUE((r.status == 1 && r.err.starts_with("yoxrender: out of memory")) ||
                  (r.status == 244 && r.err == noBlock))
          << "status " << r.status << ", signal " << r.signal;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
      EXPECT_TRUE(contents(outputs) == untouched)
          << "the outputs were not left as they were";
      if (std::find(lines.begin(), lines.end(), r.err) == lines.end())
        lines.push_back(r.err);
    }
    EXPECT_TRUE(succeeded) << "no limit below 64 MB took the run";
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.seen), lines.end())
        << ::testing::PrintToString(lines);
  }
}

// --format chooses the format whatever the output is called: a name without
// an extension or with another one, standard output, a FIFO, and the pages
// of a pattern.
TEST_F(YoxrenderTest, FormatChoosesTheFormatForAnyName) {
  const std::string doc = document("a.yox", PAGE).string();
  const std::string pipe = file("pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A reader there already, so that opening it for writing does not wait;
  // the small page fits into the pipe.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const struct {
    std::vector<std::string> args;
    std::string holder;  // the file that holds the page; "-" for standard output
    std::string starts;
  } cases[] = {
      {{"--format", "png", "-o", file("page").string()}, "page", "\x89PNG"},
      {{"--format", "pdf", "-o", file("page.png").string()}, "page.png", "%PDF-"},
      {{"--format", "svg", "-o", "-"}, "-", "<?xml"},
      {{"--format", "png", "-o", pipe}, "pipe", "\x89PNG"},
      {{"--pages", "all", "--format", "png", "-o", file("page-%d").string()},
       "page-1",
       "\x89PNG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 1]);
    std::vector<std::string> args = {"--size", "64x48"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(doc);
    const RunResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string held;
    if (c.holder == "-") {
      held = r.out;
    } else if (c.holder == "pipe") {
      held.resize(64 * 1024);
      const ssize_t got = ::read(reader, held.data(), held.size());
      held.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    } else {
      held = readFile(file(c.holder));
    }
    EXPECT_TRUE(held.starts_with(c.starts)) << held.substr(0, 16);
  }
  ::close(reader);
}

// Names with control bytes, blanks or quotes are quoted in messages as
// coreutils quotes them, so that every message stays one line.
TEST_F(YoxrenderTest, MessagesQuoteNamesOnOneLine) {
  const std::string doc = document("a.yox", "a").string();
  const std::string dir = file("no").string() + "/";
  const std::string newline = file("x\ny").string();
  std::filesystem::create_hard_link(doc, newline);
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--trace", dir + "a\nb"}, "'" + dir + "a'$'\\n''b': No such file or directory"},
      {{"--trace", dir + "tab\there"},
       "'" + dir + "tab'$'\\t''here': No such file or directory"},
      {{"--trace", dir + "\x1b[31mred"},
       "'" + dir + "'$'\\033''[31mred': No such file or directory"},
      {{"--trace", dir + "it's"}, "\"" + dir + "it's\": No such file or directory"},
      {{"--trace", dir + "two words"},
       "'" + dir + "two words': No such file or directory"},
      {{"--trace", newline},
       "--trace '" + file("x").string() + "'$'\\n''y' is the DOCUMENT itself"},
      {{"--bo\ngus"}, "unknown option '--bo'$'\\n''gus'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"--metrics", "fixed"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(doc);
    const RunResult r = run(args);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "yoxrender: " + c.line + "\n");
  }
}

// A trace that cannot be written during --pages all ends the run at once:
// no page after the failure is drawn or written. The pages are three lines
// each, a hundred of them.
TEST_F(YoxrenderTest, PagesStopAtTheFirstTraceThatFails) {
  const std::string doc = document("a.yox", numberedLines(300)).string();
  const auto pagesWritten = [this] {
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      pages += entry.path().filename().string().starts_with("page-") ? 1 : 0;
    }
    return pages;
  };
  const std::vector<std::string> args = {
      "--size", "640x48", "--pages", "all", "-o", file("page-%d.png").string()};

  // A device that takes nothing: the trace of the first page already fails.
  std::vector<std::string> full = args;
  full.insert(full.end(), {"--trace", "/dev/full", doc});
  const RunResult r = run(full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "yoxrender: /dev/full: No space left on device\n");
  EXPECT_EQ(pagesWritten(), 0);

  // A reader that goes away after the first page's trace, with SIGPIPE
  // ignored as a caller may leave it: the next page's trace fails.
  const std::string pipe = file("pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Read and written here, so that poll() waits for the first bytes.
  const int reader = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::vector<std::string> gone = args;
  gone.insert(gone.end(), {"--trace", pipe, doc});
  const pid_t pid = start(gone, {"env", "--ignore-signal=PIPE"});
  ASSERT_GT(pid, 0);
  pollfd first{reader, POLLIN, 0};
  ASSERT_EQ(::poll(&first, 1, 10000), 1) << "no trace came";
  ::close(reader);
  const RunResult g = finish(pid);
  EXPECT_EQ(g.status, 1);
  EXPECT_EQ(g.err, "yoxrender: " + pipe + ": Broken pipe\n");
  EXPECT_LT(pagesWritten(), 50) << "pages went on after the trace failed";
}

}  // namespace
