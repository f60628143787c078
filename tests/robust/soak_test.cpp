// Long runs through the real command loop: many paints and scroll steps, and
// many loads in a row, must leave the platform's objects and memory where
// they were after the first page.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/document_loader.h"
#include "platform/user.h"
#include "program_run.h"
#include "shell/main_program.h"
#include "shell/main_window.h"
#include "testing/platform_seams.h"

namespace yox::test {

using namespace win16;
namespace {

using platform::testing::GdiKind;

constexpr char LONG_DOCUMENT[] = YOX_SOURCE_DIR "/examples/long.yox";
constexpr char TOUR_DOCUMENT[] = YOX_SOURCE_DIR "/examples/tour.yox";

// Everything the platform layer counts that a run could leave behind.
std::map<std::string, std::int64_t> liveResources() {
  namespace t = platform::testing;
  return {
      {"fonts", t::liveObjects(GdiKind::Font)},
      {"pens", t::liveObjects(GdiKind::Pen)},
      {"brushes", t::liveObjects(GdiKind::Brush)},
      {"global blocks", t::liveGlobalBlocks()},
      {"global bytes", static_cast<std::int64_t>(t::globalBytesInUse())},
      {"open files", t::openFiles()},
      {"device contexts", t::liveDeviceContexts()},
      {"windows", t::liveWindows()},
      {"menus", t::liveMenus()},
  };
}

// A document of the largest length with words, tags, rules and line ends on
// every line, so that every paint makes and deletes fonts and pens.
std::string largestDocument() {
  const std::string line = "<B>bold</B> <I>italic</I>\tword <LINE>\r\n";
  std::string doc;
  while (doc.size() + line.size() <= 65535) doc += line;
  doc.append(65535 - doc.size(), 'x');
  return doc;
}

class SoakTest : public ProgramTest {
 protected:
  int paintsSoFar() const { return mainWindowRecord()->presents; }
};

TEST_F(SoakTest, TenThousandScrollStepsAndPaintsLeaveNothingBehind) {
  startProgram(LONG_DOCUMENT);
  UpdateWindow(mainWindow);
  const auto before = liveResources();
  const int paintsBefore = paintsSoFar();

  // Each step moves the position, so each is followed by its own paint; a
  // resize now and then repaints as well and changes where lines wrap.
  constexpr int STEPS = 10000;
  constexpr int RESIZE_EVERY = 500;
  const std::vector<WPARAM> moves = {SB_LINEDOWN, SB_PAGEDOWN, SB_LINEUP, SB_PAGEUP,
                                     SB_BOTTOM,   SB_PAGEUP,   SB_TOP};
  for (int i = 0; i < STEPS; ++i) {
    const std::size_t kind = static_cast<std::size_t>(i) % (moves.size() + 1);
    if (kind == moves.size()) {
      host().scroll(SB_THUMBTRACK, static_cast<std::int16_t>(10 + (i * 37) % 300));
    } else {
      host().scroll(moves[kind]);
    }
    if (i % RESIZE_EVERY == RESIZE_EVERY - 1) {
      host().resize(static_cast<std::int16_t>(200 + i % 7 * 50),
                    static_cast<std::int16_t>(150 + i % 5 * 60));
    }
  }
  commandLoop();

  EXPECT_EQ(paintsSoFar() - paintsBefore, STEPS + STEPS / RESIZE_EVERY);
  EXPECT_EQ(liveResources(), before);
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

TEST_F(SoakTest, AThousandLoadsInARowLeaveNothingBehind) {
  const std::vector<std::string> documents = {
      LONG_DOCUMENT, TOUR_DOCUMENT, writeFile("empty.yox", ""),
      writeFile("largest.yox", largestDocument())};
  startProgram(documents[0]);
  UpdateWindow(mainWindow);
  const auto before = liveResources();
  const int paintsBefore = paintsSoFar();

  // Every load is painted before the next; the last one loads the first
  // document again, so that the same block size is in use at the end.
  constexpr int LOADS = 1000;
  for (int i = 1; i <= LOADS; ++i) {
    host().chooseMenuItem(CMD_OPEN);
    host().answerFileChooser(documents[static_cast<std::size_t>(i) % documents.size()]);
  }
  commandLoop();

  EXPECT_EQ(paintsSoFar() - paintsBefore, LOADS);
  EXPECT_EQ(liveResources(), before);
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

}  // namespace
}  // namespace yox::test
