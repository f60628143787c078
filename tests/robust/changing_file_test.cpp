// Files that change under the viewer: between measuring and reading, and
// while their document is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "document/document_loader.h"
#include "platform/core.h"
#include "platform/user.h"
#include "program_run.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "testing/platform_seams.h"

namespace yox::test {

using namespace win16;
namespace {

namespace fs = std::filesystem;

// Lines of words with no NUL, so that every byte read is visible.
std::string wordLines(std::size_t size, char letter) {
  std::string s;
  for (std::size_t i = 0; s.size() < size; ++i) {
    s += i % 9 == 8 ? "\r\n" : std::string(1 + i % 5, letter) + ' ';
  }
  s.resize(size);
  return s;
}

void append(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ChangingFileTest : public ProgramTest {
 protected:
  void TearDown() override {
    platform::setTrace(nullptr);
    ProgramTest::TearDown();
  }

  // The drawing of one paint of the whole client area.
  std::string paintTrace() {
    std::ostringstream trace;
    platform::setTrace(&trace);
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
    platform::setTrace(nullptr);
    return trace.str();
  }
};

INT scrollMax() {
  INT minPos = -1, maxPos = -1;
  GetScrollRange(mainWindow, SB_VERT, &minPos, &maxPos);
  return maxPos;
}

struct MeasuredChange {
  const char* name;
  std::string original;
  std::function<void(const std::string& path)> change;
  std::string expected;  // the document as loaded
};

// The change happens right after the file was measured and its pointer put
// back to the start, before its first byte is read. The length stays the
// measured one: what never arrived is zeros, what came on top is not read.
TEST_F(ChangingFileTest, ChangeBetweenMeasuringAndReadingLoadsTheMeasuredLength) {
  const std::string original = wordLines(5000, 'a');
  const MeasuredChange cases[] = {
      {"shrinks within the first chunk", wordLines(1000, 'a'),
       [](const std::string& path) { fs::resize_file(path, 600); },
       wordLines(1000, 'a').substr(0, 600) + std::string(400, '\0')},
      {"shrinks across chunks", original,
       [](const std::string& path) { fs::resize_file(path, 3000); },
       original.substr(0, 3000) + std::string(2000, '\0')},
      {"shrinks to a chunk boundary", original,
       [](const std::string& path) { fs::resize_file(path, 4096); },
       original.substr(0, 4096) + std::string(904, '\0')},
      {"shrinks to nothing", original,
       [](const std::string& path) { fs::resize_file(path, 0); },
       std::string(5000, '\0')},
      {"grows", original,
       [](const std::string& path) { append(path, wordLines(7000, 'z')); }, original},
      {"grows from empty", "",
       [](const std::string& path) { append(path, wordLines(100, 'z')); }, ""},
      {"is replaced by another file", original,
       [](const std::string& path) {
         const std::string other = path + ".new";
         std::ofstream(other, std::ios::binary) << wordLines(9000, 'z');
         fs::rename(other, path);
       },
       original},
  };
  for (const MeasuredChange& c : cases) {
    SCOPED_TRACE(c.name);
    useHost({});
    const std::string path = writeFile("changing.yox", c.original);
    int rewinds = 0;
    platform::testing::setRewindHook([&](WORD) {
      ++rewinds;
      c.change(path);
    });
    startProgram(path);
    platform::testing::setRewindHook(nullptr);
    EXPECT_EQ(rewinds, 1);
    EXPECT_EQ(documentBuffer.length, static_cast<std::int32_t>(c.original.size()));
    EXPECT_EQ(documentBytes(), c.expected);
    // The zeros end the line count like any NUL.
    const std::string counted = c.expected.substr(0, c.expected.find('\0'));
    EXPECT_EQ(scrollMax(), std::count(counted.begin(), counted.end(), '\r'));
    EXPECT_TRUE(host().messageBoxTexts().empty());
    EXPECT_EQ(platform::testing::openFiles(), 0);
    EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
  }
}

struct ShownChange {
  const char* name;
  std::function<void(ChangingFileTest& test, const std::string& path)> change;
  // What opening the name again gives: the new document, or no file.
  std::optional<std::string> reopened;
};

// The document lives in memory from its load on: whatever happens to its
// file, the page stays as it was until the file is opened again.
TEST_F(ChangingFileTest, FileChangedWhileShownLeavesThePageUntilItIsOpenedAgain) {
  const std::string shown = "<H2>Shown</H2>\r\n" + wordLines(3000, 'a');
  const std::string other = "<B>Other</B>\r\n" + wordLines(2000, 'z');
  const ShownChange cases[] = {
      {"overwritten",
       [&](ChangingFileTest& t, const std::string&) { t.writeFile("shown.yox", other); },
       other},
      {"replaced by renaming",
       [&](ChangingFileTest& t, const std::string& path) {
         fs::rename(t.writeFile("other.yox", other), path);
       },
       other},
      {"emptied",
       [](ChangingFileTest&, const std::string& path) { fs::resize_file(path, 0); }, ""},
      {"deleted", [](ChangingFileTest&, const std::string& path) { fs::remove(path); },
       std::nullopt},
  };
  for (const ShownChange& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reopenedPage;
    if (c.reopened) {
      useHost({});
      startProgram(writeFile("fresh.yox", *c.reopened));
      reopenedPage = paintTrace();
      EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
    }

    useHost({});
    const std::string path = writeFile("shown.yox", shown);
    startProgram(path);
    SendMessage(mainWindow, WM_VSCROLL, SB_LINEDOWN, 0);
    const std::string page = paintTrace();
    ASSERT_NE(page.find("\"text\":\" aa\""), std::string::npos);

    c.change(*this, path);
    EXPECT_EQ(paintTrace(), page);
    // Repaints through the loop draw from memory too.
    const platform::ClientSize client = mainWindowRecord()->client;
    host().resize(300, 200);
    host().resize(client.width, client.height);
    commandLoop();
    EXPECT_EQ(paintTrace(), page);
    EXPECT_EQ(documentBytes(), shown);

    host().chooseMenuItem(CMD_OPEN);
    host().answerFileChooser(path);
    if (!c.reopened) {
      EXPECT_EQ(exitStatusOf([] { commandLoop(); }), 254);
      continue;
    }
    commandLoop();
    EXPECT_EQ(documentBytes(), *c.reopened);
    EXPECT_EQ(paintTrace(), reopenedPage);
    EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
  }
}

}  // namespace
}  // namespace yox::test
