// Dragging the thumb through the long sample document: each notification
// that moves the position asks for one repaint at most, and notifications
// that come faster than the paints are drawn by one paint.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/document_loader.h"
#include "platform/core.h"
#include "platform/user.h"
#include "program_run.h"
#include "shell/main_program.h"
#include "shell/main_window.h"

namespace yox::test {

using namespace win16;
namespace {

constexpr char LONG_DOCUMENT[] = YOX_SOURCE_DIR "/examples/long.yox";

// The scroll position of every paint in a drawing trace, in order.
std::vector<int> paintedPositions(const std::string& trace) {
  const std::string paint = "{\"op\":\"paint\"";
  const std::string scroll = "\"scroll\":";
  std::vector<int> positions;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(paint)) continue;
    positions.push_back(std::stoi(line.substr(line.find(scroll) + scroll.size())));
  }
  return positions;
}

class ThumbTrackingTest : public ProgramTest {
 protected:
  void TearDown() override {
    platform::setTrace(nullptr);
    ProgramTest::TearDown();
  }

  // A fresh program showing the long document, its first page painted, the
  // trace recording from here on.
  void startViewer() {
    useHost({});
    startProgram(LONG_DOCUMENT);
    ASSERT_GT(documentBuffer.length, 0);
    UpdateWindow(mainWindow);
    trace_.str("");
    platform::setTrace(&trace_);
  }

  // Runs the command loop until the script has run out, and gives the
  // positions that were painted meanwhile.
  std::vector<int> runLoop() {
    commandLoop();
    return paintedPositions(trace_.str());
  }

  std::ostringstream trace_;
};

TEST_F(ThumbTrackingTest, EveryMovingNotificationIsPaintedOnce) {
  startViewer();
  // Repeated positions and the closing SB_THUMBPOSITION on the last one move
  // nothing and so paint nothing; 322 is the last line end.
  host().dragThumb({1, 2, 2, 5, 40, 39, 39, 300, 322});
  EXPECT_EQ(runLoop(), (std::vector<int>{1, 2, 5, 40, 39, 300, 322}));
  EXPECT_EQ(GetScrollPos(mainWindow, SB_VERT), 322);
  EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
}

struct Burst {
  const char* name;
  std::function<void()> deliver;  // everything between two waits for input
  int position;
};

TEST_F(ThumbTrackingTest, NotificationsFasterThanPaintsShareOnePaint) {
  const auto thumb = [](win16::WPARAM code, int pos) {
    platform::core().scrollAction(mainWindow, code, static_cast<std::int16_t>(pos));
  };
  const Burst bursts[] = {
      {"a whole drag",
       [&] {
         for (int pos = 1; pos <= 250; pos += 3) thumb(SB_THUMBTRACK, pos);
         thumb(SB_THUMBPOSITION, 250);
         thumb(SB_ENDSCROLL, 0);
       },
       250},
      {"a drag that comes back to where it started",
       [&] {
         for (const int pos : {90, 180, 0}) thumb(SB_THUMBTRACK, pos);
         thumb(SB_THUMBPOSITION, 0);
       },
       0},
      {"Page Down held down",
       [] {
         for (int i = 0; i < 12; ++i)
           platform::core().postKey(mainWindow, VK_NEXT, false);
       },
       120},
  };
  for (const Burst& burst : bursts) {
    SCOPED_TRACE(burst.name);
    startViewer();
    burst.deliver();
    // Even a drag that ends where it started has changed the page meanwhile.
    EXPECT_EQ(runLoop(), std::vector<int>{burst.position});
    // The shared paint draws the whole page of the final position.
    const std::string merged = trace_.str();
    trace_.str("");
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
    EXPECT_EQ(merged, trace_.str());
    EXPECT_EQ(exitStatusOf([] { finishProgram(); }), 0);
  }
}

}  // namespace
}  // namespace yox::test
