/*
 * Loads real files from a temporary directory through the running program and checks the bytes in
 * memory, the scroll range, the error text and the exit status. A load is caused by starting the
 * program with a name, or by queueing an open command and a chooser answer that commandLoop then
 * works through. Failing allocations and reads are switched on through the platform's testing
 * functions. Counts of open files, windows and memory blocks show whether a load left something
 * behind.
 */
#include "document/document_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "document/document_file.h"
#include "platform/user.h"
#include "program_run.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "testing/platform_seams.h"

namespace yox::test {

using namespace win16;
namespace {

using platform::testing::failFileReads;
using platform::testing::failGlobalAlloc;

class DocumentLoaderTest : public ProgramTest {
 protected:
  // Starts from -1, so a call that fills nothing in cannot pass for the range 0 of a document
  // without line ends.
  INT scrollMax() const {
    INT minPos = -1, maxPos = -1;
    GetScrollRange(mainWindow, SB_VERT, &minPos, &maxPos);
    return maxPos;
  }
};

std::string repeated(std::string_view unit, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += unit;
  return s;
}

// Every byte value but NUL, over and over.
std::string noNulBytes(std::size_t size) {
  std::string s(size, '\0');
  // The values run from 1 to 255 and start again: index 254 gives 255, index 255 gives 1. The
  // carriage return, 13, thus comes at index 12 and once in each full cycle.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(1 + i % 255);
  return s;
}

// A file of `size` bytes that takes no room on the disk.
std::string sparseFile(DocumentLoaderTest& t, off_t size) {
  const std::string path = t.writeFile("sparse.yox", "");
  // An EXPECT, because an ASSERT cannot stand in a function that returns a value. The largest size
  // asked for, 3 GiB or 3,221,225,472 bytes, is more than a signed 32-bit length can hold.
  EXPECT_EQ(::truncate(path.c_str(), size), 0);
  return path;
}

// `lines` is the upper end of the scroll range, not a number of lines: "one\rtwo\rthree" shows
// three lines and has 2 here.
struct ContentCase {
  const char* name;
  std::string bytes;
  INT lines;
};

// The range counts carriage returns before the first NUL, up to 32767. "a\rb\0c\rd\r" is built
// with its size, 8, so that the NUL does not cut it short: all 8 bytes must arrive, yet just the
// first return counts. The largest document has 65535 / 255 = 257 cycles of noNulBytes and so 257
// returns.
TEST_F(DocumentLoaderTest, BytesArriveUnchangedAndLineEndsSetTheRange) {
  const ContentCase cases[] = {
      {"empty", "", 0},
      {"one byte", "x", 0},
      {"one CR", "\r", 1},
      {"CR LF lines", "one\r\ntwo\r\n", 2},
      {"bare CR lines", "one\rtwo\rthree", 2},
      {"LF only", "one\ntwo\nthree\n", 0},
      {"NUL ends the count", std::string("a\rb\0c\rd\r", 8), 1},
      {"NUL as the last byte", std::string("a\rb\r\0", 5), 2},
      {"high bytes", "\x80\xA0\xE9\xFF\r\xFE", 1},
      {"largest document", noNulBytes(65535), 257},
      // More line ends than the scroll bar can hold.
      {"40,000 line ends", repeated("\r", 40000), 32767},
  };
  for (const ContentCase& c : cases) {
    SCOPED_TRACE(c.name);
    useHost({});
    startProgram(writeFile("doc.yox", c.bytes));
    EXPECT_EQ(documentBuffer.length, static_cast<std::int32_t>(c.bytes.size()));
    // This holds for the empty file too: its length is 0, but it still has a block.
    EXPECT_TRUE(documentBuffer.handle);
    EXPECT_EQ(documentBytes(), c.bytes);
    EXPECT_EQ(scrollMax(), c.lines);
    EXPECT_EQ(GetScrollPos(mainWindow, SB_VERT), 0);
    EXPECT_EQ(platform::testing::openFiles(), 0);
    EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
  }
}

struct ErrorCase {
  const char* name;
  // Called in the loop right before the run, not when the table is built, so that a failure
  // switched on here meets its own case.
  std::function<std::string(DocumentLoaderTest&)> prepare;  // gives the name
  const char* text;
  int status;
};

// The exit status is the error number as an unsigned byte: -2 gives 256 - 2 = 254, -12 gives 244,
// -13 gives 243, and 77 stays 77.
TEST_F(DocumentLoaderTest, FailedLoadsEndTheProgramWithTheirError) {
  const ErrorCase cases[] = {
      {"missing file",
       [](DocumentLoaderTest& t) { return (t.tempDir() / "missing.yox").string(); },
       "yoxview Runtime Error -002", 254},
      {"missing directory",
       [](DocumentLoaderTest& t) { return (t.tempDir() / "no/such.yox").string(); },
       "yoxview Runtime Error -002", 254},
      {"directory", [](DocumentLoaderTest& t) { return t.tempDir().string(); },
       "yoxview Runtime Error -002", 254},
      {"FIFO",
       [](DocumentLoaderTest& t) {
         const std::string path = (t.tempDir() / "pipe.yox").string();
         // Opening a FIFO for reading normally blocks until a writer comes, and none comes here,
         // so a load that simply opened it would hang the test.
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
       },
       "yoxview Runtime Error -002", 254},
      {"name of 241 characters",
       [](DocumentLoaderTest& t) {
         // The limit counts the whole path, so the file name fills what the directory and its
         // slash leave of 241 characters. The file exists, which leaves the length as the reason
         // for the error.
         const std::string dir = t.tempDir().string() + "/";
         return t.writeFile(std::string(241 - dir.size(), 'n'), "exists\r");
       },
       "yoxview Runtime Error -002", 254},
      {"65,536 bytes",
       [](DocumentLoaderTest& t) { return t.writeFile("big.yox", noNulBytes(65536)); },
       "yoxview Runtime Error  077", 77},
      {"65,536 bytes and no memory for them",
       [](DocumentLoaderTest& t) {
         // The same setting gives -012 for the small file of "no document block" below. Here the
         // size error has to win over the missing memory.
         failGlobalAlloc(1, 1);
         return t.writeFile("big.yox", noNulBytes(65536));
       },
       "yoxview Runtime Error  077", 77},
      {"16 MiB and one byte",
       [](DocumentLoaderTest& t) { return sparseFile(t, (16 << 20) + 1); },
       "yoxview Runtime Error  077", 77},
      {"3 GiB", [](DocumentLoaderTest& t) { return sparseFile(t, 3LL << 30); },
       "yoxview Runtime Error  077", 77},
      {"no read buffer",
       [](DocumentLoaderTest& t) {
         failGlobalAlloc(1);
         return t.writeFile("doc.yox", "text\r");
       },
       "yoxview Runtime Error -012", 244},
      {"no document block",
       [](DocumentLoaderTest& t) {
         failGlobalAlloc(1, 1);
         return t.writeFile("doc.yox", "text\r");
       },
       "yoxview Runtime Error -012", 244},
      {"read failure",
       [](DocumentLoaderTest& t) {
         failFileReads(true);
         return t.writeFile("doc.yox", "text\r");
       },
       "yoxview Runtime Error -013", 243},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    useHost({});
    // The window shows no document while the error is reported.
    bool documentWhileReported = true;
    // Both flags start with the value the test rejects, so it also fails when no message box
    // appears.
    bool windowWhileReported = false;
    hooks().messageBox = [&](const std::string&) {
      documentWhileReported = static_cast<bool>(documentBuffer.handle);
      windowWhileReported = IsWindow(mainWindow) != 0;
    };
    const std::string name = c.prepare(*this);
    EXPECT_EQ(runProgram(name), c.status);
    EXPECT_EQ(host().messageBoxTexts(), std::vector<std::string>{c.text});
    EXPECT_FALSE(documentWhileReported);
    EXPECT_TRUE(windowWhileReported);
    EXPECT_EQ(platform::testing::openFiles(), 0);
    EXPECT_EQ(platform::testing::liveWindows(), 0);
    EXPECT_EQ(platform::testing::registeredClasses(), 0);
    // The read failure is a switch that stays on, so it is turned off before anything later reads
    // a file.
    failFileReads(false);
  }
}

// The other side of the limit tried by the case of 241 characters: one character fewer, directory
// included, and the file loads.
TEST_F(DocumentLoaderTest, NameOf240CharactersLoads) {
  const std::string dir = tempDir().string() + "/";
  const std::string path = writeFile(std::string(240 - dir.size(), 'n'), "exists\r");
  ASSERT_EQ(path.size(), 240u);
  startProgram(path);
  EXPECT_EQ(documentBytes(), "exists\r");
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

TEST_F(DocumentLoaderTest, FailedSecondLoadHasReleasedTheFirst) {
  const std::string first = writeFile("first.yox", "one\r");
  startProgram(first);
  const int blocksWithDocument = platform::testing::liveGlobalBlocks();
  int blocksWhileReported = -1;
  hooks().messageBox = [&](const std::string&) {
    EXPECT_FALSE(documentBuffer.handle);
    blocksWhileReported = platform::testing::liveGlobalBlocks();
  };
  // The command and the answer are both queued before commandLoop runs. The load fails inside that
  // loop and ends the program, hence the call within exitStatusOf.
  host().chooseMenuItem(CMD_OPEN);
  host().answerFileChooser((tempDir() / "missing.yox").string());
  EXPECT_EQ(exitStatusOf([] { commandLoop(); }), 254);
  // One block fewer means that the first document is already gone when the error is shown and that
  // the failed load holds no block of its own.
  EXPECT_EQ(blocksWhileReported, blocksWithDocument - 1);
}

TEST_F(DocumentLoaderTest, EveryLoadReadsTheFileAfresh) {
  const std::string path = writeFile("doc.yox", "before\r");
  startProgram(path);
  // Rewrites the file while the chooser is up, after the command and before the load. The name
  // stays the same, so a load that reused the old contents would still show "before".
  hooks().fileChooser = [&](const platform::FileChooserRequest&) {
    writeFile("doc.yox", "after\r\rand more");
  };
  host().chooseMenuItem(CMD_OPEN);
  host().answerFileChooser(path);
  commandLoop();
  EXPECT_EQ(documentBytes(), "after\r\rand more");
  EXPECT_EQ(scrollMax(), 2);
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

TEST_F(DocumentLoaderTest, ManyLoadsDoNotGrowMemory) {
  const std::string path = writeFile("doc.yox", noNulBytes(5000));
  startProgram(path);
  // Measured with one document loaded, so 50 loads of the same file must come back to exactly
  // these numbers.
  const int blocks = platform::testing::liveGlobalBlocks();
  const std::uint64_t bytes = platform::testing::globalBytesInUse();
  for (int i = 0; i < 50; ++i) {
    host().chooseMenuItem(CMD_OPEN);
    host().answerFileChooser(path);
  }
  commandLoop();
  // Proves that the 50 choosers were really opened; otherwise the memory checks would pass with
  // nothing loaded.
  EXPECT_EQ(host().fileChooserRequests().size(), 50u);
  EXPECT_EQ(platform::testing::liveGlobalBlocks(), blocks);
  EXPECT_EQ(platform::testing::globalBytesInUse(), bytes);
  EXPECT_EQ(platform::testing::openFiles(), 0);
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

// A file that ends before the count the reader was given: the read ends
// quietly and what never arrived is zeros.
TEST_F(DocumentLoaderTest, ShortReadEndsQuietlyWithZeros) {
  const std::string content = noNulBytes(3000);
  const std::string path = writeFile("short.yox", content);
  startProgram("");
  openDocumentFile(path);
  ASSERT_EQ(measureDocumentFile(), 3000);
  // Filled with 0x55, so that zeros found after the read were put there by it. Of the 5000 bytes
  // asked for, 3000 come from the file and the last 2000 must be zero.
  std::string destination(5000, '\x55');
  readDocumentFile(reinterpret_cast<std::uint8_t*>(destination.data()), 5000);
  closeDocumentFile();
  EXPECT_EQ(destination, content + std::string(2000, '\0'));
  EXPECT_EQ(platform::testing::openFiles(), 0);
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

}  // namespace
}  // namespace yox::test
