// What yoxrender writes never costs anything that it did not make: every
// failure path against a device node, a FIFO, a read-only file, a full
// device and the input document itself, and the end by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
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
// inode, device, mode, size and, for a regular file, its bytes.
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

 protected:
  std::string doc_;
  int fifoReader_ = -1;
};

// One target in one role, broken in one way: the program fails, says so in
// one line, and every path is as it was.
TEST_F(OutputFileTest, FailuresLeaveEveryPathAsItWas) {
  enum class Kind { Full, Fifo, ReadOnly, Writable };
  const struct {
    const char* name;
    Kind kind;
    std::string (OutputFileTest::*make)();
  } targets[] = {
      {"full device", Kind::Full, &OutputFileTest::fullDevice},
      {"FIFO", Kind::Fifo, &OutputFileTest::fifo},
      {"read-only file", Kind::ReadOnly, &OutputFileTest::readOnlyFile},
      {"writable file", Kind::Writable, &OutputFileTest::writableFile},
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
            (target.kind == Kind::Fifo || target.kind == Kind::Writable);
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
        EXPECT_EQ(readFile(doc_), DOCUMENT_TEXT);

        int status = 1;
        std::string reason;
        if (target.kind == Kind::ReadOnly) {
          reason = "Permission denied";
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
          if (f.failure != Failure::OtherOutputFull || target.kind == Kind::ReadOnly) {
            EXPECT_EQ(r.err, "yoxrender: " + path + ": " + reason + "\n");
          }
        }
      }
    }
  }
}

// An output that is the document, however it is named, is refused before
// anything is opened for writing.
TEST_F(OutputFileTest, OutputThatIsTheDocumentIsAUsageError) {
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
  for (const std::string& own : RUNNER_FILES) writeFile(file(own), "");
  for (const std::string& role : ROLES) {
    const std::vector<std::string> names =
        role == "-o"
            ? std::vector<std::string>{hardImage.string(), symbolicImage.string(),
                                       imageSpelledOtherwise}
            : std::vector<std::string>{doc_, hardLink.string(), symbolicLink.string(),
                                       spelledOtherwise};
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(role) + " " + name);
      const std::vector<std::string> before = entriesOf(dir_);
      const RunResult r = run({role, name, doc_});
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("is the DOCUMENT itself"), std::string::npos) << r.err;
      EXPECT_EQ(readFile(doc_), DOCUMENT_TEXT);
      EXPECT_EQ(entriesOf(dir_), before);
    }
  }
}

// Outputs that work: a regular file is replaced whole and keeps its mode, a
// new one gets the mode of the umask, and a device, a FIFO and standard
// output are written in place.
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
  EXPECT_EQ(entriesOf(dir_), (std::vector<std::string>{"doc.yox", "new.trace", "old.png",
                                                       "pipe.png", "stderr", "stdout"}));
}

// Ended by a signal while an output is still a temporary: the temporary
// goes, the old file stays, and the signal ends the program as it would.
TEST_F(OutputFileTest, SignalsRemoveTheTemporary) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TearDown();
    SetUp();
    const std::string old = writableFile();
    const Identity oldIdentity = identityOf(old);
    // A FIFO that nobody reads holds the program in the open of its trace,
    // after the image's temporary has been made.
    const std::string waiting = file("waiting").string();
    ASSERT_EQ(::mkfifo(waiting.c_str(), 0600), 0);
    const pid_t pid = start({"-o", old, "--trace", waiting, doc_});
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (entriesOf(dir_).size() < 6 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (entriesOf(dir_).size() != 6u) {
      ::kill(pid, SIGKILL);
      finish(pid);
      FAIL() << "no temporary beside the image";
    }
    ::kill(pid, signalNumber);
    const RunResult r = finish(pid);
    EXPECT_EQ(r.signal, signalNumber);
    EXPECT_EQ(entriesOf(dir_), (std::vector<std::string>{"doc.yox", "old.png", "stderr",
                                                         "stdout", "waiting"}));
    EXPECT_TRUE(identityOf(old) == oldIdentity);
  }
}

}  // namespace
}  // namespace yox::test
