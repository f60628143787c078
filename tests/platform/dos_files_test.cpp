// The DOS file services on real files, devices, FIFOs and directories.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel.h"
#include "testing/platform_seams.h"

namespace platform {
namespace {

using namespace win16;
namespace fs = std::filesystem;

// Gives each test a directory of its own and wraps the DOS calls. A helper fills a DOSREGS, passes
// it to DOS3Call and returns it, so a test reads carry for failure and ax for the handle, the
// count or the error code.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::resetPlatform();
    // The process id and the test name keep test processes that run at the same time apart. A
    // directory left by an earlier process with the same id is removed first.
    dir_ = fs::temp_directory_path() /
           ("yox-dos-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    testing::resetPlatform();
    std::error_code ignored;
    // Gives the owner back the rights that UnreadableFileIsAccessDenied takes away. In the other
    // tests no such file exists, and the error goes into ignored.
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller can open the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // The access mode goes into the low byte of ax, so 2 gives 0x3D02. ds_dx points into name's own
  // storage, so in the returned registers it is good only as long as that string lives.
  static DOSREGS open(const std::string& name, BYTE access = 0) {
    DOSREGS r;
    r.ax = static_cast<WORD>(0x3D00 | access);
    r.ds_dx = const_cast<char*>(name.c_str());
    DOS3Call(r);
    return r;
  }
  static DOSREGS read(WORD handle, WORD count, void* buffer) {
    DOSREGS r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = count;
    r.ds_dx = buffer;
    DOS3Call(r);
    return r;
  }
  // The signed offset travels as two halves, high in cx and low in dx: -10 is 0xFFFFFFF6, so cx is
  // 0xFFFF and dx is 0xFFF6. Origin 0 counts from the start, 1 from the current position, 2 from
  // the end.
  static DOSREGS seek(WORD handle, BYTE origin, std::int32_t offset) {
    DOSREGS r;
    r.ax = static_cast<WORD>(0x4200 | origin);
    r.bx = handle;
    r.cx = HIWORD(static_cast<DWORD>(offset));
    r.dx = LOWORD(static_cast<DWORD>(offset));
    DOS3Call(r);
    return r;
  }
  static DOSREGS close(WORD handle) {
    DOSREGS r;
    r.ax = 0x3E00;
    r.bx = handle;
    DOS3Call(r);
    return r;
  }
  static DWORD position(const DOSREGS& r) { return MAKELONG(r.ax, r.dx); }

  fs::path dir_;
};

TEST_F(DosFiles, OpenMeasureReadInChunksClose) {
  std::string content(5000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) {
    // As 7 is odd, the low byte runs through 256 different values before it repeats, so a dropped
    // or doubled byte shows up in the comparison.
    content[i] = static_cast<char>(i * 7 + 13);
  }
  const DOSREGS opened = open(write("doc.yox", content));
  ASSERT_FALSE(opened.carry);
  EXPECT_EQ(opened.ax, 5) << "the first file handle after the standard devices";
  EXPECT_EQ(testing::openFiles(), 1);
  const WORD h = opened.ax;

  const DOSREGS end = seek(h, 2, 0);
  EXPECT_FALSE(end.carry);
  EXPECT_EQ(position(end), 5000u);
  EXPECT_EQ(position(seek(h, 0, 0)), 0u);

  std::string got;
  char buffer[2048];
  // 2048 + 2048 + 904 makes the 5000 bytes; the last read, at the end of the file, succeeds with a
  // count of 0.
  for (const int expected : {2048, 2048, 904, 0}) {
    const DOSREGS r = read(h, sizeof buffer, buffer);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.ax, expected);
    got.append(buffer, r.ax);
  }
  EXPECT_EQ(got, content);
  EXPECT_EQ(read(h, 0, nullptr).ax, 0);

  // 5000 - 10 is 4990, and 4 further on is 4994. Going back 5000 from there would land at -6,
  // which has to be refused.
  EXPECT_EQ(position(seek(h, 2, -10)), 4990u);
  EXPECT_EQ(position(seek(h, 1, 4)), 4994u);
  EXPECT_TRUE(seek(h, 1, -5000).carry) << "before the start";
  EXPECT_TRUE(seek(h, 3, 0).carry) << "no such origin";

  EXPECT_FALSE(close(h).carry);
  EXPECT_EQ(testing::openFiles(), 0);
  const DOSREGS again = close(h);
  EXPECT_TRUE(again.carry);
  EXPECT_EQ(again.ax, 6);
}

TEST_F(DosFiles, HandlesAreSmallNumbersReusedAfterClose) {
  const std::string name = write("a", "x");
  const WORD first = open(name).ax;
  const WORD second = open(name).ax;
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
  // The lowest free number is handed out again: 6 is still open, yet the next open gets 5.
  close(first);
  EXPECT_EQ(open(name).ax, 5);
  EXPECT_EQ(testing::openFiles(), 2);
}

TEST_F(DosFiles, OnlyRegularFilesOpenAndOnlyForReading) {
  const std::string regular = write("plain", "abc");
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    BYTE access;
    WORD error;
  };
  // The codes are DOS's own: 2 is file not found, 3 path not found, 5 access denied. A plain
  // blocking open of the FIFO would wait for a writer, so that case also shows that the service
  // does not hang.
  const Case cases[] = {
      {"missing file", (dir_ / "missing.yox").string(), 0, 2},
      {"missing directory", (dir_ / "nowhere" / "x.yox").string(), 0, 2},
      {"through a file", regular + "/x", 0, 3},
      {"empty name", "", 0, 2},
      {"directory", dir_.string(), 0, 5},
      {"FIFO without a writer", fifo, 0, 5},
      {"character device", "/dev/null", 0, 5},
      {"write access", regular, 1, 5},
      {"read-write access", regular, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DOSREGS r = open(c.path, c.access);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, c.error);
    EXPECT_EQ(testing::openFiles(), 0);
  }
  EXPECT_EQ(fs::file_size(regular), 3u) << "nothing was written";
}

// Root reads every file, so as root the open runs in a child that has
// given up its privileges first, as a user's viewer would run.
TEST_F(DosFiles, UnreadableFileIsAccessDenied) {
  const std::string name = write("locked", "secret");
  fs::permissions(name, fs::perms::none);
  // The child may run as another user and needs the execute bit to pass through the directory.
  // Without it the refusal could come from the directory and not from the file.
  fs::permissions(fs::path(name).parent_path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // The child reports through its exit status, where a refused open gives its DOS error. These two
  // values are kept well above the expected 5.
  constexpr int NOT_REFUSED = 100;
  constexpr int STILL_PRIVILEGED = 101;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t NOBODY = 65534;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
      _exit(STILL_PRIVILEGED);
    }
    if (geteuid() == 0) _exit(STILL_PRIVILEGED);
    const DOSREGS r = open(name);
    // _exit ends the child at once, without running the exit handlers or flushing the stdio
    // buffers it inherited from the test process.
    _exit(r.carry ? r.ax : NOT_REFUSED);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5)
      << "5 is access denied; " << NOT_REFUSED << " means the open succeeded, "
      << STILL_PRIVILEGED << " that the child kept root's rights";
}

TEST_F(DosFiles, BadHandlesAndOtherFunctionsFail) {
  char buffer[4];
  struct Case {
    const char* name;
    DOSREGS regs;
    WORD error;
  };
  // The calls run while the array is being filled, with no file open. Handle 42 was never given
  // out, and 0 lies below 5, the first handle that an open returns.
  const Case cases[] = {
      {"read", read(42, 4, buffer), 6},
      {"seek", seek(42, 0, 0), 6},
      {"close", close(42), 6},
      {"standard input is not ours", read(0, 4, buffer), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.regs.carry);
    EXPECT_EQ(c.regs.ax, c.error);
  }
  // None of these functions is among the four that the fixture wraps; each must answer with error
  // 1, invalid function.
  for (const int function : {0x4000, 0x4100, 0x3C00, 0x0000}) {  // write, delete, create
    DOSREGS r;
    r.ax = static_cast<WORD>(function);
    DOS3Call(r);
    EXPECT_TRUE(r.carry) << function;
    EXPECT_EQ(r.ax, 1);
  }
}

TEST_F(DosFiles, ReadFailureSeam) {
  const WORD h = open(write("doc", "abcdef")).ax;
  char buffer[8];
  testing::failFileReads(true);
  const DOSREGS failed = read(h, sizeof buffer, buffer);
  EXPECT_TRUE(failed.carry);
  EXPECT_EQ(failed.ax, 5);
  testing::failFileReads(false);
  // The failed read must not have moved the position: all 6 bytes are still there to read.
  const DOSREGS r = read(h, sizeof buffer, buffer);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 6);
}

TEST_F(DosFiles, HugeFileMeasuresAsTooLargeNotSmall) {
  const std::string name = write("huge", "");
  std::error_code error;
  // The size is 2^32 + 10, whose low 32 bits are just 10, so a plain cut to 32 bits would report a
  // tiny file.
  fs::resize_file(name, (std::uintmax_t{1} << 32) + 10, error);  // sparse
  if (error) GTEST_SKIP() << "no room for a sparse file here";
  const WORD h = open(name).ax;
  const DOSREGS end = seek(h, 2, 0);
  EXPECT_FALSE(end.carry);
  // The answer is held at the largest positive signed 32-bit value, with carry clear.
  EXPECT_EQ(position(end), 0x7FFFFFFFu);
}

}  // namespace
}  // namespace platform
