// Installs the build tree into a fresh prefix, as a user or a package build
// does, and checks what the desktop takes from it: the programs, the launcher
// entry, the file type, the icons, the thumbnailer and the manual pages.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path BUILD_DIR = YOX_BUILD_DIR;
const fs::path SOURCE_DIR = YOX_SOURCE_DIR;
// The installation directories are appended to the prefix with operator/, so they must be
// relative: an absolute one would replace the prefix instead of extending it.
const fs::path BIN_DIR = YOX_INSTALL_BINDIR;
const fs::path DATA_DIR = YOX_INSTALL_DATADIR;
const fs::path MAN_DIR = YOX_INSTALL_MANDIR;
const fs::path DOC_DIR = YOX_INSTALL_DOCDIR;

struct CommandResult {
  // Stays -1 when no shell could be started, and is -1 as well when a signal ended the command.
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Makes one shell word of any text without NUL bytes. A single quote inside closes the quoting,
// adds an escaped quote and opens it again, so it's becomes 'it'\''s'. Empty text gives '', which
// is still a word.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

CommandResult run(const std::string& command) {
  CommandResult result;
  // The redirection is added at the end of the text and so covers its last command; a cd before &&
  // would write its errors to the test's own standard error.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> chunk{};
  std::size_t n = 0;
  // Reads to the end before pclose, since a command still writing to a closed pipe would be ended
  // by SIGPIPE.
  while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
    result.output.append(chunk.data(), n);
  }
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

bool haveTool(const std::string& name) {
  return run("command -v " + quoted(name) + " >/dev/null").status == 0;
}

// A file that cannot be opened reads as empty text, so a missing file shows up in the caller's
// check of the contents.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The groups and keys of a desktop-entry style file (launcher, thumbnailer).
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// Splits at the first '=', so a value may contain more of them. Blanks around it are kept, a
// repeated key keeps its last value, and keys before the first group header go under the empty
// group name.
KeyFile readKeyFile(const fs::path& path) {
  KeyFile groups;
  std::istringstream in(readFile(path));
  std::string line;
  std::string group;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      group = line.substr(1, line.size() - 2);
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      groups[group][line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return groups;
}

// Empty parts are dropped, so a list that ends with its separator, such as "text/x-yox;", gives
// one part.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

struct PngInfo {
  bool valid = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colourType = -1;
  std::size_t paletteEntries = 0;
};

// Reads four bytes, highest first: 00 00 00 20 in hexadecimal gives 32. The caller makes sure that
// they exist. The cast matters where char is signed, as a byte from 0x80 up would otherwise set
// all the bits above it.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

PngInfo readPngInfo(const fs::path& path) {
  const std::string bytes = readFile(path);
  PngInfo info;
  // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk: 4 for the length, 4 for the
  // type, 13 of data and 4 of checksum. With that many, the fixed offsets read below lie inside
  // the file.
  if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return info;
  }
  info.valid = true;
  info.width = bigEndian(bytes, 16);
  info.height = bigEndian(bytes, 20);
  info.colourType = static_cast<unsigned char>(bytes[25]);
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::uint32_t length = bigEndian(bytes, at);
    // A palette entry takes three bytes, one for each of red, green and blue, so a chunk of 48
    // bytes holds 16 colours.
    if (bytes.compare(at + 4, 4, "PLTE") == 0) info.paletteEntries = length / 3;
    at += 12 + length;
  }
  return info;
}

// One installation per test program run, into a prefix of its own, so that
// tests run in parallel never share a tree.
class InstalledTree : public ::testing::Test {
 protected:
  // Runs once, before the first test. A failure is not reported here but left in root_ or
  // install_, where SetUp finds it and fails the test with the reason.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "yox-install-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so it needs a string it may change.
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    // CMake puts DESTDIR in front of the prefix when it installs. A package build may have it set,
    // and the tree would then land outside root_.
    install_ = run("env -u DESTDIR " + quoted(YOX_CMAKE) + " --install " +
                   quoted(BUILD_DIR.string()) + " --prefix " +
                   quoted((root_ / "prefix").string()));
  }
  static void TearDownTestSuite() {
    // The tests write their own output under the same root, so this removes it together with the
    // installed tree.
    if (!root_.empty()) fs::remove_all(root_);
  }
  void SetUp() override {
    ASSERT_FALSE(root_.empty()) << "no temporary directory";
    ASSERT_EQ(install_.status, 0) << install_.output;
  }

  static fs::path prefix() { return root_ / "prefix"; }
  // Lies beside the prefix, so what tests write here does not mix with installed files. The suite
  // shares it, so tests need different names.
  static fs::path scratch() { return root_; }
  static fs::path desktopEntry() {
    return prefix() / DATA_DIR / "applications/org.yoxview.Viewer.desktop";
  }
  static fs::path mimePackage() {
    return prefix() / DATA_DIR / "mime/packages/org.yoxview.Viewer.xml";
  }
  static fs::path thumbnailer() {
    return prefix() / DATA_DIR / "thumbnailers/org.yoxview.Viewer.thumbnailer";
  }
  static fs::path bitmapIcon() {
    return prefix() / DATA_DIR / "icons/hicolor/32x32/apps/org.yoxview.Viewer.png";
  }
  static fs::path scalableIcon() {
    return prefix() / DATA_DIR / "icons/hicolor/scalable/apps/org.yoxview.Viewer.svg";
  }
  static fs::path metainfo() {
    return prefix() / DATA_DIR / "metainfo/org.yoxview.Viewer.metainfo.xml";
  }
  static fs::path completion() {
    return prefix() / DATA_DIR / "bash-completion/completions/yoxrender";
  }
  static fs::path manPage(const std::string& name) {
    return prefix() / MAN_DIR / "man1" / (name + ".1");
  }

 private:
  // Static because GoogleTest makes a new fixture object for each test, while the tree is
  // installed once for them all.
  static inline fs::path root_;
  static inline CommandResult install_;
};

TEST_F(InstalledTree, PutsEveryFileWhereTheDesktopLooksForIt) {
  enum class Kind : std::uint8_t { Program, Data };
  struct Expected {
    fs::path path;
    Kind kind;
  };
  std::vector<Expected> expected = {
      {desktopEntry(), Kind::Data},
      {mimePackage(), Kind::Data},
      {thumbnailer(), Kind::Data},
      {bitmapIcon(), Kind::Data},
      {scalableIcon(), Kind::Data},
      {metainfo(), Kind::Data},
      {completion(), Kind::Data},
      {manPage("yoxview"), Kind::Data},
      {manPage("yoxrender"), Kind::Data},
      {prefix() / DOC_DIR / "examples/tour.yox", Kind::Data},
      {prefix() / DOC_DIR / "examples/long.yox", Kind::Data},
  };
  // A build may lack either program. The manual pages, the completion and the other data are
  // expected in both cases.
  if (YOX_HAVE_YOXVIEW)
    expected.push_back({prefix() / BIN_DIR / "yoxview", Kind::Program});
  if (YOX_HAVE_YOXRENDER) {
    expected.push_back({prefix() / BIN_DIR / "yoxrender", Kind::Program});
  }
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.path.string());
    // An ASSERT, since file_size below throws when the file does not exist.
    ASSERT_TRUE(fs::is_regular_file(e.path));
    EXPECT_GT(fs::file_size(e.path), 0u);
    if (e.kind == Kind::Program) {
      EXPECT_NE(fs::status(e.path).permissions() & fs::perms::owner_exec,
                fs::perms::none);
    }
  }
}

TEST_F(InstalledTree, DesktopEntryIsValidAndOpensYoxFilesWithTheViewer) {
  // This tool is not optional here: when it is missing, the shell's status 127 fails the test.
  const CommandResult validate =
      run("desktop-file-validate " + quoted(desktopEntry().string()));
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_EQ(validate.output, "") << "warnings or hints from desktop-file-validate";

  // Copied on purpose: the map that readKeyFile returns is gone after this statement, and a
  // reference into it would dangle. at() then throws for a missing key, which fails the test.
  auto entry = readKeyFile(desktopEntry())["Desktop Entry"];
  EXPECT_EQ(entry.at("Type"), "Application");
  EXPECT_EQ(entry.at("Exec"), "yoxview %f");
  EXPECT_EQ(entry.at("Icon"), "org.yoxview.Viewer");
  EXPECT_EQ(split(entry.at("MimeType"), ';'), std::vector<std::string>{"text/x-yox"});
  EXPECT_FALSE(entry.at("Name").empty());
  EXPECT_FALSE(split(entry.at("Categories"), ';').empty());
}

TEST_F(InstalledTree, SoftwareCentresFindTheViewerByItsMetainfo) {
  if (!haveTool("appstreamcli")) GTEST_SKIP() << "no appstreamcli";
  // With --no-net the result does not depend on a network connection.
  const CommandResult validate =
      run("appstreamcli validate --no-net " + quoted(metainfo().string()));
  EXPECT_EQ(validate.status, 0) << validate.output;
  // Neither errors nor warnings; pedantic remarks and hints do not count.
  EXPECT_FALSE(
      std::regex_search(validate.output, std::regex("^[EW]: ", std::regex::multiline)))
      << validate.output;

  const std::string xml = readFile(metainfo());
  // Gives the text of the first element of that name, with or without attributes. Attributes must
  // follow a blank, so asking for "id" does not find a longer name that begins the same way. The
  // result is empty when there is no such element or when it contains other elements.
  auto element = [&](const std::string& name) {
    std::smatch m;
    const std::regex pattern("<" + name + "(?: [^>]*)?>([^<]*)</" + name + ">");
    return std::regex_search(xml, m, pattern) ? m[1].str() : std::string();
  };
  // The component is the launcher's, opens YOX files and says what it is.
  EXPECT_EQ(element("id"), "org.yoxview.Viewer");
  EXPECT_EQ(element("launchable"), desktopEntry().filename().string());
  EXPECT_EQ(element("mediatype"), "text/x-yox");
  EXPECT_EQ(element("name"), readKeyFile(desktopEntry())["Desktop Entry"]["Name"]);
  EXPECT_FALSE(element("summary").empty());
  EXPECT_FALSE(element("metadata_license").empty());
  EXPECT_NE(xml.find("<content_rating type=\"oars-1.1\""), std::string::npos);
}

// The completion as bash-completion loads it from the prefix: the words it
// offers after what has been typed, in a directory of a few files.
TEST_F(InstalledTree, BashCompletesYoxrendersOptionsValuesAndDocuments) {
  const fs::path loader = "/usr/share/bash-completion/bash_completion";
  if (!fs::is_regular_file(loader)) GTEST_SKIP() << "no bash-completion";
  const fs::path dir = scratch() / "completion";
  fs::create_directories(dir / "sub");
  // The names try different rules: an upper-case extension, a file that is no document, an image,
  // and a document whose name looks like an option.
  for (const char* name : {"a.yox", "b.YOX", "notes.txt", "out.png", "-dash.yox"}) {
    std::ofstream(dir / name) << "x";
  }
  auto offered = [&](const std::string& typed) {
    // The words typed so far, the last one being completed.
    const std::string script =
        "source " + quoted(loader.string()) +
        " && __load_completion yoxrender || exit 3\n"
        "COMP_WORDS=(" +
        typed +
        "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
        "_yoxrender yoxrender \"${COMP_WORDS[COMP_CWORD]}\" "
        "\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n";
    // XDG_DATA_DIRS leads the loader to the completion in the prefix, and the two bash options
    // keep the user's start-up files out of the result.
    const CommandResult result = run("cd " + quoted(dir.string()) + " && XDG_DATA_DIRS=" +
                                     quoted((prefix() / DATA_DIR).string()) +
                                     " bash --norc --noprofile -c " + quoted(script));
    EXPECT_EQ(result.status, 0) << typed << ": " << result.output;
    return split(result.output, '\n');
  };
  using Words = std::vector<std::string>;
  // The offers depend on the words before: "--s" alone gives three options, but after --thumbnail
  // just --size. Likewise -o offers the image and the directory, but once --format has settled the
  // type it offers any file name and "-".
  const struct {
    std::string typed;
    Words expected;
  } cases[] = {
      {"yoxrender --s", {"--scale", "--scroll", "--size"}},
      {"yoxrender -",
       {"--", "--format", "--help", "--metrics", "--pages", "--scale", "--scroll",
        "--size", "--thumbnail", "--trace", "--version", "-h", "-o"}},
      {"yoxrender --format ''", {"pdf", "png", "svg"}},
      // What the program would refuse together is not offered together.
      {"yoxrender --thumbnail 64 --s", {"--size"}},
      {"yoxrender --scroll 3 --t", {"--trace"}},
      {"yoxrender --format png -o ''",
       {"-", "-dash.yox", "a.yox", "b.YOX", "notes.txt", "out.png", "sub"}},
      {"yoxrender --pages ''", {"all"}},
      {"yoxrender --metrics ''", {"fixed", "fonts"}},
      {"yoxrender --size ''", {"1024x768", "640x480", "800x600"}},
      {"yoxrender -o ''", {"out.png", "sub"}},
      {"yoxrender ''", {"-dash.yox", "a.yox", "b.YOX", "sub"}},
      {"yoxrender --size 640x480 a", {"a.yox"}},
      {"yoxrender -- -", {"-dash.yox"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Words got = offered(c.typed);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(InstalledTree, FileTypeDefinitionMapsYoxFilesToTheirType) {
  // Checked before the tool that may be missing, so that a broken definition fails the test even
  // where the rest is skipped.
  const CommandResult lint = run("xmllint --noout " + quoted(mimePackage().string()));
  ASSERT_EQ(lint.status, 0) << lint.output;
  EXPECT_EQ(lint.output, "");
  if (!haveTool("update-mime-database")) GTEST_SKIP() << "no update-mime-database";

  // A database of this one definition, built as the desktop builds its own.
  const fs::path database = scratch() / "mime";
  fs::create_directories(database / "packages");
  fs::copy_file(mimePackage(), database / "packages" / mimePackage().filename());
  // The tool warns about a database outside the XDG search path, and a warning would fail the
  // check for empty output below. With the scratch directory as XDG_DATA_HOME, its "mime"
  // directory is on that path.
  const CommandResult update =
      run("PKGSYSTEM_ENABLE_FSYNC=0 XDG_DATA_HOME=" + quoted(scratch().string()) +
          " update-mime-database " + quoted(database.string()));
  ASSERT_EQ(update.status, 0) << update.output;
  EXPECT_EQ(update.output, "") << "update-mime-database complained";

  std::set<std::string> typesOfName;
  std::istringstream globs(readFile(database / "globs2"));
  std::string line;
  while (std::getline(globs, line)) {
    const std::vector<std::string> fields = split(line, ':');  // weight:type:glob
    if (line[0] == '#' || fields.size() < 3) continue;
    // Tries the glob on a sample name instead of comparing its text, so any pattern that covers
    // a.yox counts. A second type in the set would leave the type of such a file ambiguous.
    if (fnmatch(fields[2].c_str(), "a.yox", 0) == 0) typesOfName.insert(fields[1]);
  }
  EXPECT_EQ(typesOfName, std::set<std::string>{"text/x-yox"});
  // A line here names a type and its parent; this one makes YOX files a kind of plain text.
  EXPECT_NE(readFile(database / "subclasses").find("text/x-yox text/plain\n"),
            std::string::npos);
}

TEST_F(InstalledTree, ThumbnailerDrawsTheFirstPageWithYoxrender) {
  auto entry = readKeyFile(thumbnailer())["Thumbnailer Entry"];
  EXPECT_EQ(split(entry["MimeType"], ';'), std::vector<std::string>{"text/x-yox"});
  const std::vector<std::string> exec = split(entry["Exec"], ' ');
  ASSERT_GE(exec.size(), 6u) << entry["Exec"];
  EXPECT_EQ(exec.front(), "yoxrender");
  EXPECT_EQ(exec.back(), "%i");
  std::map<std::string, std::string> argumentOf;
  // Maps each word to the one after it, option or not, so "-o" leads to "%o". Pairs that begin
  // with a value, such as "%o", are stored too but not looked up. Stopping before the last word
  // keeps i + 1 in range.
  for (std::size_t i = 1; i + 1 < exec.size(); ++i) argumentOf[exec[i]] = exec[i + 1];
  EXPECT_EQ(argumentOf["--thumbnail"], "%s");
  EXPECT_EQ(argumentOf["-o"], "%o");
  // The caller names the file it asks for as it likes.
  EXPECT_EQ(argumentOf["--format"], "png");
  // The entry itself has been checked by now; what is skipped is the drawing.
  if (!YOX_HAVE_YOXRENDER || !YOX_WITH_DESKTOP_HOST) {
    GTEST_SKIP() << "yoxrender cannot draw pixels in this build";
  }

  // Run the entry as a file manager would, with its own size and paths (a
  // temporary name without an extension, as GNOME's factory gives).
  const std::map<std::string, std::string> fields = {
      {"%s", "128"},
      {"%o", (scratch() / "thumbnail").string()},
      {"%i", (prefix() / DOC_DIR / "examples/tour.yox").string()},
  };
  // The full path takes the place of the first word, so that the program in the prefix runs and
  // not one found through PATH.
  std::string command = quoted((prefix() / BIN_DIR / "yoxrender").string());
  for (std::size_t i = 1; i < exec.size(); ++i) {
    const auto field = fields.find(exec[i]);
    command += ' ';
    // A word is replaced when it is exactly a field code and otherwise passed on as it is. Quoting
    // each one keeps paths with blanks together.
    command += quoted(field == fields.end() ? exec[i] : field->second);
  }
  const CommandResult thumbnail = run(command);
  ASSERT_EQ(thumbnail.status, 0) << command << "\n" << thumbnail.output;
  const PngInfo png = readPngInfo(scratch() / "thumbnail");
  ASSERT_TRUE(png.valid);
  // The longer side has to fill the requested 128 pixels. The shorter one follows from the shape
  // of the page, so it just must not be zero.
  EXPECT_EQ(std::max(png.width, png.height), 128u);
  EXPECT_GT(std::min(png.width, png.height), 0u);
}

// PDF pages come from the vector writers' module, which the installed
// program finds in the installed tree.
TEST_F(InstalledTree, YoxrenderWritesPdfPagesThroughItsInstalledModule) {
  if (!YOX_HAVE_YOXRENDER) GTEST_SKIP() << "no yoxrender in this build";
  const fs::path pdf = scratch() / "tour.pdf";
  const CommandResult r =
      run(quoted((prefix() / BIN_DIR / "yoxrender").string()) + " -o " +
          quoted(pdf.string()) + " " +
          quoted((prefix() / DOC_DIR / "examples/tour.yox").string()));
  ASSERT_EQ(r.status, 0) << r.output;
  // rfind from position 0 can match at the very start alone, so this tests the beginning of the
  // file without searching the rest.
  EXPECT_EQ(readFile(pdf).rfind("%PDF-", 0), 0u);
}

TEST_F(InstalledTree, IconsAreTheWindowIconAndItsScalableDrawing) {
  const PngInfo png = readPngInfo(bitmapIcon());
  ASSERT_TRUE(png.valid);
  EXPECT_EQ(png.width, 32u);
  EXPECT_EQ(png.height, 32u);
  EXPECT_EQ(png.colourType, 3) << "not a palette image";
  EXPECT_LE(png.paletteEntries, 17u) << "16 colours and at most one transparent entry";

  const CommandResult lint = run("xmllint --noout " + quoted(scalableIcon().string()));
  EXPECT_EQ(lint.status, 0) << lint.output;
  EXPECT_TRUE(std::regex_search(readFile(scalableIcon()),
                                std::regex(R"(<svg[^>]*viewBox="0 0 32 32")")));

  // An image tool of its own reads both files: the installed bitmap is the
  // window's icon pixel for pixel, transparency included, and the drawing
  // rendered at that size is the same picture (a blank, a mirrored or another
  // icon differs from it by 0.5 or more in this measure; the drawing by 0.08).
  if (!haveTool("compare")) GTEST_SKIP() << "no ImageMagick to compare pixels";
  const std::string windowIcon =
      quoted((SOURCE_DIR / "data/icons/yoxview-32.xpm").string());
  // AE counts the pixels that differ, and "null:" throws away the difference image that compare
  // would otherwise write.
  const CommandResult same = run("compare -metric AE " + windowIcon + " " +
                                 quoted(bitmapIcon().string()) + " null:");
  EXPECT_EQ(same.status, 0) << same.output;
  // Takes a bare 0 as well as a 0 followed by a blank and more text, such as "0 (0)".
  EXPECT_TRUE(std::regex_match(same.output, std::regex(R"(0(\s.*)?)"))) << same.output;

  if (!haveTool("rsvg-convert")) GTEST_SKIP() << "no rsvg-convert to render the drawing";
  const fs::path rendered = scratch() / "scalable-32.png";
  const CommandResult render =
      run("rsvg-convert -w 32 -h 32 -o " + quoted(rendered.string()) + " " +
          quoted(scalableIcon().string()));
  ASSERT_EQ(render.status, 0) << render.output;
  // compare ends with a status other than 0 for pictures that differ, as these two slightly do, so
  // the status is not checked. The number in parentheses is the error on a scale from 0 to 1:
  // "5243 (0.08)" gives 0.08.
  const CommandResult near = run("compare -metric RMSE " + windowIcon + " " +
                                 quoted(rendered.string()) + " null:");
  std::smatch normalised;
  ASSERT_TRUE(
      std::regex_search(near.output, normalised, std::regex(R"(\(([0-9.e-]+)\))")))
      << near.output;
  // The limit of 0.2 lies between the 0.08 of the right drawing and the 0.5 of a wrong one.
  EXPECT_LT(std::stod(normalised[1]), 0.2) << near.output;
}

// The project's one version, and its release date from the release notes,
// reach the manual pages' footers and the newest AppStream release.
TEST_F(InstalledTree, ManualPagesAndMetainfoNameTheProjectsVersion) {
  std::smatch release;
  // Kept in a variable because the match results hold iterators into the string; `notes` below is
  // kept for the same reason.
  const std::string xml = readFile(metainfo());
  // The pattern ties the release to the opening of the list, so the first one listed is compared
  // and the newest has to stand there.
  ASSERT_TRUE(std::regex_search(
      xml, release,
      std::regex(
          R"re(<releases>\s*<release version="([^"]*)" date="([0-9]{4}-[0-9]{2}-[0-9]{2})">)re")))
      << "no release in the metainfo";
  EXPECT_EQ(release[1].str(), YOX_VERSION);
  const std::string date = release[2];
  std::smatch news;
  const std::string notes = readFile(SOURCE_DIR / "NEWS.md");
  // Finds the first heading made of a version and a date in parentheses. It needs a line break
  // before it, so a heading on the very first line of the notes would not be found.
  ASSERT_TRUE(
      std::regex_search(notes, news, std::regex(R"(\n## ([^ ]+) \(([^)]+)\)\n)")));
  EXPECT_EQ(news[1].str(), YOX_VERSION);
  EXPECT_EQ(news[2].str(), date);
  for (const std::string name : {"yoxview", "yoxrender"}) {
    SCOPED_TRACE(name);
    const std::string page = readFile(manPage(name));
    std::string upper;
    // toupper is undefined for negative values other than EOF, which a signed char could give,
    // hence the inner cast.
    for (char c : name)
      upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Compares the whole first line. The title differs between the two pages, but the source field
    // reads "yoxview" and the version in both.
    EXPECT_EQ(page.substr(0, page.find('\n')), ".TH " + upper + " 1 \"" + date +
                                                   "\" \"yoxview " YOX_VERSION
                                                   "\" \"User Commands\"");
  }
}

TEST_F(InstalledTree, ManualPagesFormatCleanlyAndCoverEveryOption) {
  for (const std::string name : {"yoxview", "yoxrender"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::is_regular_file(manPage(name)));
    if (haveTool("groff")) {
      // -z suppresses the formatted page and -ww turns on all warnings, so whatever is printed is
      // a complaint.
      const CommandResult format =
          run("groff -man -Tutf8 -ww -z " + quoted(manPage(name).string()));
      EXPECT_EQ(format.status, 0) << format.output;
      EXPECT_EQ(format.output, "") << "groff warnings";
    }
  }
  if (!YOX_HAVE_YOXRENDER) GTEST_SKIP() << "no yoxrender in this build";

  // Every option that the program's own usage text offers is in its page.
  const CommandResult help =
      run(quoted((prefix() / BIN_DIR / "yoxrender").string()) + " --help");
  ASSERT_EQ(help.status, 0) << help.output;
  const std::string page = readFile(manPage("yoxrender"));
  // An option has to follow a blank, an opening bracket or the start of the text, so the hyphen
  // inside a word such as "read-only" does not count. The second group leaves that leading
  // character out.
  const std::regex option(R"((^|[\s\[])(--?[a-z][a-z-]*))");
  std::set<std::string> options;
  for (auto it = std::sregex_iterator(help.output.begin(), help.output.end(), option);
       it != std::sregex_iterator(); ++it) {
    options.insert((*it)[2]);
  }
  // Guards the loop below, which would pass without checking anything if the pattern found no
  // options.
  EXPECT_GE(options.size(), 7u) << help.output;
  for (const std::string& name : options) {
    std::string roff;
    // The page writes a hyphen in an option as a backslash and a hyphen, so "-o" is searched for
    // as "\-o".
    for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(roff), std::string::npos) << name << " is not in yoxrender.1";
  }
}

}  // namespace
