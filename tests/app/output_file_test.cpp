// What yoxrender writes never costs anything that it did not make: every
// failure path against a device node, a FIFO, a read-only file, an empty
// file, a link, a full device and the input document itself; names under
// /dev and /proc; two outputs that are one file; and the end by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "yoxrender_run.h"

namespace yox::test {
namespace {

namespace fs = std::filesystem;

// Long enough for a trace of more than a kilobyte.
constexpr const char* DOCUMENT_TEXT =
    "<H1>Kept</H>\r\nThe document stays as it is.\r\n<B>Every</B> line is one more "
    "text in the trace.\r\n<I>And</I> one more.\r\n<UL>And</UL> one more.\r\n";
// The runner's own files in the test's directory.
const std::vector<std::string> RUNNER_FILES = {"stdout", "stderr"};

// What can be seen of a path without opening it for writing: its kind,
// inode, device, mode, size and, for a regular file, its bytes, for a link,
// where it leads.
struct Identity {
  bool exists = false;
  mode_t mode = 0;
  ino_t inode = 0;
  dev_t device = 0;
  off_t size = 0;
  std::string bytes;
  friend bool operator==(const Identity&, const Identity&) = default;
};

Identity identityOf(const fs::path& path) {
  Identity id;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.mode = st.st_mode;
  id.inode = st.st_ino;
  id.device = st.st_rdev;
  id.size = st.st_size;
  if (S_ISREG(st.st_mode)) id.bytes = readFile(path);
  if (S_ISLNK(st.st_mode)) id.bytes = fs::read_symlink(path).string();
  return id;
}

std::vector<std::string> entriesOf(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The outputs: the drawing trace and the page image.
const std::vector<std::string> ROLES = {"--trace", "-o"};

// Runs as an ordinary user when the tests run as root, so that file
// permissions refuse what they refuse a user.
std::vector<std::string> asUser() {
  if (::geteuid() != 0) return {};
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

class OutputFileTest : public YoxrenderTest {
 protected:
  void SetUp() override {
    YoxrenderTest::SetUp();
    // An ordinary user may make and remove files here, as in a shared
    // directory of its own.
    fs::permissions(dir_, fs::perms::all);
    doc_ = document("doc.yox", DOCUMENT_TEXT).string();
    fs::permissions(
        doc_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  void TearDown() override {
    if (fifoReader_ >= 0) ::close(fifoReader_);
    fifoReader_ = -1;
    // A directory locked by a test is opened again, so that it can go.
    if (fs::exists(file("locked"))) fs::permissions(file("locked"), fs::perms::all);
    YoxrenderTest::TearDown();
  }

 public:
  // A device that takes no byte: a node of its own where the tests may make
  // one (so the system's is never at stake), else the system's /dev/full.
  // The names end in .png, so that either output may be sent there.
  std::string fullDevice() { return fullDeviceNamed("full.png"); }
  std::string fullDeviceNamed(const std::string& name) {
    const std::string path = file(name).string();
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
      ::chmod(path.c_str(), 0666);
      return path;
    }
    return "/dev/full";
  }
  // A FIFO with a reader already there (this process), so that opening it
  // for writing does not wait.
  std::string fifo() {
    const std::string path = file("pipe.png").string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0666), 0);
    ::chmod(path.c_str(), 0666);
    fifoReader_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fifoReader_, 0);
    return path;
  }
  std::string readOnlyFile() {
    const std::string path = document("locked.png", "the user's own bytes").string();
    fs::permissions(
        path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return path;
  }
  std::string writableFile() {
    const std::string path = document("old.png", "an older image").string();
    fs::permissions(path, fs::perms::all & ~fs::perms::owner_exec &
                              ~fs::perms::group_exec & ~fs::perms::others_exec);
    return path;
  }
  // An empty file, as a thumbnail service makes one for the output.
  std::string emptyFile() {
    const std::string path = document("empty.png", "").string();
    ::chmod(path.c_str(), 0666);
    return path;
  }
  std::string danglingLink() {
    const std::string path = file("dangling.png").string();
    fs::create_symlink(file("missing/x.png"), path);
    return path;
  }
  // A file that may be written, in a directory that takes no new names.
  std::string fileInLockedDirectory() {
    fs::create_directory(file("locked"));
    const std::string path = document("locked/kept.png", "an older image").string();
    ::chmod(path.c_str(), 0666);
    fs::permissions(file("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    return path;
  }

 protected:
  std::string doc_;
  int fifoReader_ = -1;
};

// One target in one role, broken in one way: the program fails, says so in
// one line, and every path is as it was.
TEST_F(OutputFileTest, FailuresLeaveEveryPathAsItWas) {
  enum class Kind { Full, Fifo, ReadOnly, Writable, Empty, Dangling, LockedDirectory };
  const struct {
    const char* name;
    Kind kind;
    std::string (OutputFileTest::*make)();
  } targets[] = {
      {"full device", Kind::Full, &OutputFileTest::fullDevice},
      {"FIFO", Kind::Fifo, &OutputFileTest::fifo},
      {"read-only file", Kind::ReadOnly, &OutputFileTest::readOnlyFile},
      {"writable file", Kind::Writable, &OutputFileTest::writableFile},
      {"empty file", Kind::Empty, &OutputFileTest::emptyFile},
      {"link to a missing file", Kind::Dangling, &OutputFileTest::danglingLink},
      {"file in a locked directory", Kind::LockedDirectory,
       &OutputFileTest::fileInLockedDirectory},
  };
  enum class Failure { OwnWrite, MissingDocument, OtherOutputFull, FileSizeLimit };
  const struct {
    const char* name;
    Failure failure;
  } failures[] = {
      {"it is written", Failure::OwnWrite},
      {"the document is missing", Failure::MissingDocument},
      {"the other output is full", Failure::OtherOutputFull},
      {"the file size limit is reached", Failure::FileSizeLimit},
  };
  for (const std::string& role : ROLES) {
    for (const auto& target : targets) {
      for (const auto& f : failures) {
        SCOPED_TRACE(role + " into a " + target.name + " when " + f.name);
        const bool succeeds =
            f.failure == Failure::OwnWrite &&
            (target.kind == Kind::Fifo || target.kind == Kind::Writable ||
             target.kind == Kind::Empty);
        if (succeeds) continue;  // writing into these works: see OutputsReachTheirTargets
        TearDown();
        SetUp();
        const std::string path = (this->*target.make)();
        const bool withImage = role == "-o" || f.failure == Failure::OtherOutputFull;
        if (withImage && ROLES.size() < 2) continue;
        std::vector<std::string> args{role, path};
        // A trace alone needs no fonts; an image does.
        if (!withImage) args.insert(args.begin(), {"--metrics", "fixed"});
        if (f.failure == Failure::OtherOutputFull) {
          args.insert(args.end(), {role == "-o" ? "--trace" : "-o",
                                   fullDeviceNamed("other-full.png")});
        }
        args.push_back(f.failure == Failure::MissingDocument ? file("none.yox").string()
                                                             : doc_);
        std::vector<std::string> wrapper = asUser();
        if (f.failure == Failure::FileSizeLimit) {
          // Room for the one line on standard error, not for the output.
          wrapper.insert(wrapper.begin(), {"prlimit", "--fsize=400", "--"});
        }
        const std::vector<std::string> before = entriesOf(dir_);
        std::map<std::string, Identity> identities;
        for (const std::string& name : before) identities[name] = identityOf(file(name));
        const Identity targetBefore = identityOf(path);

        const RunResult r = run(args, wrapper);

        std::vector<std::string> expectedEntries = before;
        for (const std::string& own : RUNNER_FILES) {
          if (!identities.contains(own)) expectedEntries.push_back(own);
        }
        std::sort(expectedEntries.begin(), expectedEntries.end());
        EXPECT_EQ(entriesOf(dir_), expectedEntries);
        for (const auto& [name, identity] : identities) {
          if (name == "stdout" || name == "stderr") continue;
          EXPECT_TRUE(identityOf(file(name)) == identity) << name << " changed";
        }
        EXPECT_TRUE(identityOf(path) == targetBefore) << path << " changed";
        if (target.kind == Kind::LockedDirectory) {
          EXPECT_EQ(entriesOf(file("locked")), std::vector<std::string>{"kept.png"});
        }
        EXPECT_EQ(readFile(doc_), DOCUMENT_TEXT);

        // Names refused when they are opened, before anything else.
        const bool refused = target.kind == Kind::ReadOnly ||
                             target.kind == Kind::Dangling ||
                             target.kind == Kind::LockedDirectory;
        int status = 1;
        std::string reason;
        if (target.kind == Kind::ReadOnly) {
          reason = "Permission denied";
        } else if (target.kind == Kind::Dangling) {
          reason = "a symbolic link to a missing file";
        } else if (target.kind == Kind::LockedDirectory) {
          reason = "cannot be replaced in the directory " + file("locked").string() +
                   ": Permission denied";
        } else if (f.failure == Failure::MissingDocument) {
          status = 254;
        } else if (target.kind == Kind::Full) {
          reason = "No space left on device";
        } else if (f.failure == Failure::FileSizeLimit) {
          if (target.kind == Kind::Fifo) status = 0;  // a FIFO has no size
          reason = "File too large";
        }
        EXPECT_EQ(r.status, status) << r.err;
        if (status == 1) {
          EXPECT_EQ(r.err.rfind("yoxrender: ", 0), 0u) << r.err;
          EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
          if (f.failure != Failure::OtherOutputFull || refused) {
            EXPECT_EQ(r.err, "yoxrender: " + path + ": " + reason + "\n");
          }
        }
      }
    }
  }
}

// An output that is the document, however it is named, and two outputs that
// are one file are refused before anything is written: the page names of
// --pages all each one, in any number of pages.
TEST_F(OutputFileTest, OutputsThatAreTheDocumentOrEachOtherAreUsageErrors) {
  const fs::path hardLink = file("hard.yox");
  fs::create_hard_link(doc_, hardLink);
  const fs::path symbolicLink = file("soft.yox");
  fs::create_symlink(doc_, symbolicLink);
  const std::string spelledOtherwise = (dir_ / "." / "doc.yox").string();
  // The image's name must end as an image's does: links of that name.
  const fs::path hardImage = file("hard.png");
  fs::create_hard_link(doc_, hardImage);
  const fs::path symbolicImage = file("soft.png");
  fs::create_symlink(doc_, symbolicImage);
  const std::string imageSpelledOtherwise = (dir_ / "." / "hard.png").string();
  // A document that is the first page's name, and one whose second page's
  // name leads to it (three pages of two lines each at this size).
  const std::string firstPage = document("p1.png", DOCUMENT_TEXT).string();
  fs::create_symlink(doc_, file("q2.svg"));
  // Outputs: an existing file and a link to it, two hard links, a link to
  // a directory, and a third page that leads to the first one.
  writeFile(file("x.svg"), "an older drawing");
  fs::create_symlink("x.svg", file("to-x.svg"));
  writeFile(file("h1.png"), "an older image");
  fs::create_hard_link(file("h1.png"), file("h2.png"));
  fs::create_directory(file("sub"));
  fs::create_symlink("sub", file("to-sub"));
  writeFile(file("r1.png"), "an older page");
  fs::create_symlink("r1.png", file("r3.png"));
  const std::vector<std::string> threePages = {"--size", "640x40", "--pages", "all"};
  for (const std::string& own : RUNNER_FILES) writeFile(file(own), "");

  const std::string itself = "is the DOCUMENT itself";
  const std::string oneFile = "are one file";
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  std::vector<Case> cases;
  for (const std::string& name :
       {doc_, hardLink.string(), symbolicLink.string(), spelledOtherwise}) {
    cases.push_back({{"--trace", name, doc_}, itself});
  }
  for (const std::string& name :
       {hardImage.string(), symbolicImage.string(), imageSpelledOtherwise}) {
    cases.push_back({{"-o", name, doc_}, itself});
  }
  const auto withPages = [&](std::vector<std::string> args) {
    args.insert(args.begin(), threePages.begin(), threePages.end());
    return args;
  };
  cases.push_back({withPages({"-o", "p%d.png", firstPage}), "page 1 (p1.png) " + itself});
  cases.push_back({withPages({"-o", "q%d.svg", doc_}), "page 2 (q2.svg) " + itself});
  cases.push_back({{"--trace", "same.png", "-o", "same.png", doc_}, oneFile});
  cases.push_back({{"--trace", "./x.svg", "-o", "x.svg", doc_}, oneFile});
  cases.push_back({{"--trace", "to-x.svg", "-o", "x.svg", doc_}, oneFile});
  cases.push_back({{"--trace", "h1.png", "-o", "h2.png", doc_}, oneFile});
  cases.push_back({{"--trace", "to-sub/new.png", "-o", "sub/new.png", doc_}, oneFile});
  cases.push_back({{"--trace", "sub/../new.png", "-o", "new.png", doc_}, oneFile});
  cases.push_back({{"--trace", "-", "--format", "png", "-o", "-", doc_}, oneFile});
  cases.push_back({withPages({"--trace", "p2.png", "-o", "p%d.png", doc_}),
                   "page 2 (p2.png) and --trace p2.png " + oneFile});
  cases.push_back(
      {withPages({"-o", "r%d.png", doc_}), "page 3 (r3.png) and page 1 " + oneFile});

  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const std::vector<std::string> before = entriesOf(dir_);
    std::map<std::string, Identity> identities;
    for (const std::string& name : before) identities[name] = identityOf(file(name));
    const RunResult r = runIn(c.args, dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(readFile(doc_), DOCUMENT_TEXT);
    EXPECT_EQ(entriesOf(dir_), before);
    for (const auto& [name, identity] : identities) {
      if (name == "stdout" || name == "stderr") continue;
      EXPECT_TRUE(identityOf(file(name)) == identity) << name << " changed";
    }
  }
}

// Outputs that work: a regular file is replaced whole and keeps its mode, a
// new one gets the mode of the umask, a link to a file has the file behind
// it replaced and stays a link, an empty file is written in place (a caller
// that keeps it open reads the output from its own descriptor), and a
// device, a FIFO and standard output are written in place.
TEST_F(OutputFileTest, OutputsReachTheirTargets) {
  const std::string old = writableFile();
  fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write);
  const Identity oldIdentity = identityOf(old);
  RunResult r = run({"--metrics", "fixed", "--trace", old, doc_});
  EXPECT_EQ(r.status, 0) << r.err;
  const Identity replaced = identityOf(old);
  EXPECT_EQ(replaced.bytes.rfind("{\"op\":\"paint\"", 0), 0u);
  EXPECT_EQ(replaced.mode, oldIdentity.mode);

  const mode_t mask = ::umask(0);
  ::umask(mask);
  const std::string fresh = file("new.trace").string();
  r = run({"--metrics", "fixed", "--trace", fresh, doc_});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(identityOf(fresh).mode & 0777, 0666 & ~mask);

  const std::string behind = document("behind.trace", "older bytes").string();
  fs::create_symlink("behind.trace", file("link.trace"));
  r = run({"--metrics", "fixed", "--trace", file("link.trace").string(), doc_});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::read_symlink(file("link.trace")), "behind.trace");
  EXPECT_EQ(readFile(behind).rfind("{\"op\":\"paint\"", 0), 0u);

  for (const std::vector<std::string>& output :
       {std::vector<std::string>{"--metrics", "fixed", "--trace"},
        std::vector<std::string>{"-o"}}) {
    SCOPED_TRACE(output.back() + " into an empty file");
    const std::string empty = file("made-by-caller.png").string();
    writeFile(empty, "");
    ::chmod(empty.c_str(), 0640);
    const Identity made = identityOf(empty);
    const int callers = ::open(empty.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(callers, 0);
    std::vector<std::string> args = output;
    args.insert(args.end(), {empty, doc_});
    r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const Identity written = identityOf(empty);
    EXPECT_EQ(written.inode, made.inode);
    EXPECT_EQ(written.mode, made.mode);
    std::string seen(16, '\0');
    const ssize_t got = ::pread(callers, seen.data(), seen.size(), 0);
    ::close(callers);
    ASSERT_GT(got, 0) << "the caller's descriptor reads an empty file";
    seen.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(written.bytes.substr(0, seen.size()), seen);
    EXPECT_TRUE(seen.starts_with(output.back() == "-o" ? "\x89PNG" : "{\"op\":\"paint\""))
        << seen;
    fs::remove(empty);
  }

  const std::string pipe = fifo();
  r = run({"--metrics", "fixed", "--trace", pipe, doc_});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string bytes(64, '\0');
  const ssize_t got = ::read(fifoReader_, bytes.data(), bytes.size());
  ASSERT_GT(got, 0);
  bytes.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(bytes.rfind("{\"op\":\"paint\"", 0), 0u);
  EXPECT_TRUE(S_ISFIFO(identityOf(pipe).mode));

  for (const char* device : {"/dev/null", "/dev/stdout"}) {
    r = run({"--metrics", "fixed", "--trace", device, doc_});
    EXPECT_EQ(r.status, 0) << device << ": " << r.err;
  }
  EXPECT_EQ(r.out.rfind("{\"op\":\"paint\"", 0), 0u) << "/dev/stdout is written in place";
  EXPECT_TRUE(S_ISCHR(identityOf("/dev/null").mode));
  EXPECT_EQ(entriesOf(dir_), (std::vector<std::string>{
                                 "behind.trace", "doc.yox", "link.trace", "new.trace",
                                 "old.png", "pipe.png", "stderr", "stdout"}));
}

// A shell word that stands for `text` as it is.
std::string shellWord(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The set-up of a /dev of its own in a private mount namespace: a tmpfs with
// null and full (nodes of their own as root; in a user namespace, which may
// make no nodes, the machine's two bound onto files of the tmpfs), the link
// stdout -> /proc/self/fd/1 as on the machine, and a link that leads
// nowhere. It ends the script with status 99 when any of that fails.
constexpr const char* OWN_DEV_SETUP = R"(
own_dev() {
  stage=$1/stage
  mkdir -p "$stage" || return 1
  if ! mknod "$stage/probe" c 1 3 2>/dev/null; then
    for n in null full; do
      : >"$stage/$n" && mount --bind "/dev/$n" "$stage/$n" || return 1
    done
    bound=1
  fi
  mount -t tmpfs -o mode=755 yoxdev /dev || return 1
  for node in "null 3" "full 7"; do
    set -- $node
    if [ -n "${bound:-}" ]; then
      : >"/dev/$1" && mount --bind "$stage/$1" "/dev/$1" || return 1
    else
      mknod -m 666 "/dev/$1" c 1 "$2" || return 1
    fi
  done
  ln -s /proc/self/fd/1 /dev/stdout && ln -s /nonexistent /dev/dangling
}
own_dev "$1" 2>setup.err || exit 99
find /dev -printf '%y %m %i %s %l %p\n' | sort >dev.before
)";

// Nothing is ever made, renamed or removed under /dev or /proc, however the
// name is spelled; a name there that leads nowhere, and a standard output
// that is closed or open for reading only, are failures. Run in a mount
// namespace of the test's own, with a /dev of its own, which holds exactly
// what it held before once every case has run.
TEST_F(OutputFileTest, SystemNamesAreNeverMadeOrReplaced) {
  fs::create_directory_symlink("/dev", file("to-dev"));
  enum class Stdout { File, Closed, ReadOnly };
  const std::string bad = "yoxrender: standard output: Bad file descriptor\n";
  const std::string under = ": no file is made under ";
  const struct {
    std::vector<std::string> args;
    Stdout out;
    int status;
    std::string err;
    std::string written = {};  // how standard output starts
  } cases[] = {
      {{"--trace", "/dev/stdout"},
       Stdout::Closed,
       1,
       "yoxrender: /dev/stdout: a symbolic link to a missing file\n"},
      {{"--trace", "-"}, Stdout::Closed, 1, bad},
      {{"--format", "png", "-o", "-"}, Stdout::Closed, 1, bad},
      {{"--trace", "-"}, Stdout::ReadOnly, 1, bad},
      {{"--trace", "/proc/self/fd/1"},
       Stdout::Closed,
       1,
       "yoxrender: /proc/self/fd/1" + under + "/proc\n"},
      {{"--trace", "/dev/new.trace"},
       Stdout::File,
       1,
       "yoxrender: /dev/new.trace" + under + "/dev\n"},
      {{"--trace", "//tmp/../dev/new.trace"},
       Stdout::File,
       1,
       "yoxrender: //tmp/../dev/new.trace" + under + "/dev\n"},
      {{"-o", file("to-dev/new.png").string()},
       Stdout::File,
       1,
       "yoxrender: " + file("to-dev/new.png").string() + under + "/dev\n"},
      {{"--trace", "/dev/dangling"},
       Stdout::File,
       1,
       "yoxrender: /dev/dangling: a symbolic link to a missing file\n"},
      {{"--trace", "/dev/full"},
       Stdout::File,
       1,
       "yoxrender: /dev/full: No space left on device\n"},
      {{"--trace", "/dev/null"}, Stdout::File, 0, ""},
      {{"--trace", "/dev/stdout"}, Stdout::File, 0, "", "{\"op\":\"paint\""},
      {{"--format", "svg", "-o", "/dev/stdout"}, Stdout::File, 0, "", "<?xml"},
  };
  std::string script = OWN_DEV_SETUP;
  int number = 0;
  for (const auto& c : cases) {
    const std::string n = std::to_string(number++);
    std::string command = shellWord(YOXRENDER_PATH);
    // A trace alone needs no fonts.
    if (c.args.front() == "--trace") command += " --metrics fixed";
    for (const std::string& word : c.args) command.append(" ").append(shellWord(word));
    command.append(" ").append(shellWord(doc_));
    command += c.out == Stdout::Closed     ? " >&-"
               : c.out == Stdout::ReadOnly ? " 1</dev/null"
                                           : " >out." + n;
    script += command + " 2>err." + n + "; echo $? >status." + n + "\n";
  }
  script += "find /dev -printf '%y %m %i %s %l %p\\n' | sort >dev.after\n";
  writeFile(file("cases.sh"), script);

  const std::vector<std::string> unshare =
      ::geteuid() == 0
          ? std::vector<std::string>{"unshare", "--mount", "--propagation", "private"}
          : std::vector<std::string>{"unshare", "--user",        "--map-root-user",
                                     "--mount", "--propagation", "private"};
  std::string command = "cd " + shellWord(dir_.string()) + " &&";
  for (const std::string& word : unshare) command += " " + word;
  command += " sh cases.sh " + shellWord(dir_.string()) + " >namespace.out 2>&1";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    GTEST_SKIP() << "no mount namespace with a /dev of its own (" << unshare.front()
                 << " --mount): " << readFile(file("namespace.out"))
                 << readFile(file("setup.err"));
  }
  number = 0;
  for (const auto& c : cases) {
    const std::string n = std::to_string(number++);
    SCOPED_TRACE(c.args.back() + " (case " + n + ")");
    EXPECT_EQ(readFile(file("status." + n)), std::to_string(c.status) + "\n");
    EXPECT_EQ(readFile(file("err." + n)), c.err);
    if (!c.written.empty()) {
      EXPECT_TRUE(readFile(file("out." + n)).starts_with(c.written));
    }
  }
  EXPECT_EQ(readFile(file("dev.after")), readFile(file("dev.before")));
  EXPECT_NE(readFile(file("dev.before")).find(" /dev/stdout\n"), std::string::npos);
}

// Ended by a signal while an output is under way: a temporary goes and the
// old file stays; a file written in place (here a trace, written page by
// page while the pages go into a FIFO that nobody reads, so that the run
// cannot end by itself) is empty again, the same file. The signal ends the
// program as it would.
TEST_F(OutputFileTest, SignalsTakeTheOutputsBack) {
  enum class Output { Temporary, InPlace };
  for (const Output output : {Output::Temporary, Output::InPlace}) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(output == Output::Temporary ? "temporary" : "in place") +
                   ", " + strsignal(signalNumber));
      TearDown();
      SetUp();
      const std::string waiting = file("waiting").string();
      ASSERT_EQ(::mkfifo(waiting.c_str(), 0600), 0);
      std::string target;
      std::vector<std::string> args;
      std::function<bool()> underWay;
      if (output == Output::Temporary) {
        // A FIFO that nobody opens holds the program in the open of its
        // trace, after the image's temporary has been made.
        target = writableFile();
        args = {"-o", target, "--trace", waiting, doc_};
        underWay = [this] { return entriesOf(dir_).size() == 6; };
      } else {
        target = file("made-by-caller").string();
        writeFile(target, "");
        const std::string pages = document("pages.yox", numberedLines(1500)).string();
        fifoReader_ = ::open(waiting.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fifoReader_, 0);
        args = {"--pages", "all", "--trace", target, "--format",
                "pdf",     "-o",  waiting,   pages};
        underWay = [&target] { return identityOf(target).size > 0; };
      }
      const Identity before = identityOf(target);
      const std::vector<std::string> entries = entriesOf(dir_);
      const pid_t pid = start(args);
      ASSERT_GT(pid, 0);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!underWay() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!underWay()) {
        ::kill(pid, SIGKILL);
        finish(pid);
        FAIL() << "the output is not under way";
      }
      ::kill(pid, signalNumber);
      const RunResult r = finish(pid);
      EXPECT_EQ(r.signal, signalNumber);
      std::vector<std::string> expected = entries;
      for (const std::string& own : RUNNER_FILES) expected.push_back(own);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(entriesOf(dir_), expected);
      const Identity after = identityOf(target);
      EXPECT_EQ(after.inode, before.inode);
      EXPECT_EQ(after.bytes, before.bytes);
    }
  }
}

}  // namespace
}  // namespace yox::test
