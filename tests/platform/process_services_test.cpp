// The instance handle, the processor flags and the end of the process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "flush_counter.h"
#include "headless_fixture.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "testing/fresh_process.h"

namespace platform::headless {
namespace {

using namespace win16;

using yox::testing::ProgramExit;

DOSREGS endWith(BYTE status) {
  DOSREGS r;
  r.ax = static_cast<WORD>(0x4C00 | status);
  return r;
}

TEST(ProgramInstance, DiffersBetweenRunningCopies) {
  const WORD mine = programInstance().value;
  EXPECT_NE(mine, 0);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const WORD theirs = programInstance().value;
    const ssize_t written = ::write(pipeEnds[1], &theirs, sizeof theirs);
    _exit(written == sizeof theirs ? 0 : 1);
  }
  WORD theirs = 0;
  ASSERT_EQ(::read(pipeEnds[0], &theirs, sizeof theirs),
            static_cast<ssize_t>(sizeof theirs));
  waitpid(child, nullptr, 0);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  EXPECT_NE(theirs, 0);
  EXPECT_NE(theirs, mine);
}

TEST_F(HeadlessFixture, WinFlagsReportA386UnlessToldOtherwise) {
  EXPECT_EQ(GetWinFlags(), WF_PMODE | WF_CPU386);
  testing::setWinFlags(WF_PMODE | WF_CPU286);
  EXPECT_EQ(GetWinFlags() & WF_CPU286, WF_CPU286);
  testing::resetPlatform();
  EXPECT_EQ(GetWinFlags(), WF_PMODE | WF_CPU386);
}

TEST_F(HeadlessFixture, EndingGoesThroughTheExitHandlerAfterFlushingTheTrace) {
  CountingStream trace;
  setTrace(&trace.out);
  int flushesSeen = -1;
  testing::setExitHandler([&](int status) {
    flushesSeen = trace.buffer.flushes;
    throw ProgramExit{status};
  });
  for (const BYTE status : {BYTE{0}, BYTE{254}, BYTE{255}}) {
    DOSREGS r = endWith(status);
    try {
      DOS3Call(r);
      ADD_FAILURE() << "DOS3Call returned from the end of the process";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, status);
    }
  }
  EXPECT_GT(flushesSeen, 0);
  setTrace(nullptr);
}

using HeadlessDeathTest = HeadlessFixture;

TEST_F(HeadlessDeathTest, WithoutAHandlerTheHostEndsTheProcess) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("yox-exit-" + std::to_string(getpid()) + ".jsonl");
  EXPECT_EXIT(
      {
        std::ofstream out(file);
        setTrace(&out);
        const HWND w = makeWindow(40, 20);
        UpdateWindow(w);
        DOSREGS r = endWith(3);
        DOS3Call(r);
      },
      ::testing::ExitedWithCode(3), "");
  std::ifstream in(file);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), "{\"op\":\"paint\",\"width\":40,\"height\":20,\"scroll\":0}\n")
      << "the trace reached its file before the end";
  std::filesystem::remove(file);
}

TEST(PlatformReset, ForgetsEverything) {
  testing::resetPlatform();
  installHost(std::make_unique<HeadlessHost>());
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "reset";
  RegisterClass(&wc);
  CreateWindow("reset", "", WS_VISIBLE, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{},
               nullptr);
  CreatePen(PS_SOLID, 1, 0);
  LOGFONT lf{};
  CreateFontIndirect(&lf);
  CreateMenu();
  GlobalAlloc(GMEM_MOVEABLE, 10);
  DOSREGS open;
  open.ax = 0x3D00;
  open.ds_dx = const_cast<char*>("/proc/self/status");
  DOS3Call(open);
  testing::setWinFlags(WF_CPU286);
  testing::failFileReads(true);
  testing::failGlobalAlloc(5);
  testing::setExitHandler([](int) { throw ProgramExit{1}; });
  std::ostringstream trace;
  setTrace(&trace);

  testing::resetPlatform();
  EXPECT_FALSE(hasHost());
  EXPECT_EQ(testing::liveWindows(), 0);
  EXPECT_EQ(testing::registeredClasses(), 0);
  EXPECT_EQ(testing::liveObjects(testing::GdiKind::Pen), 0);
  EXPECT_EQ(testing::liveObjects(testing::GdiKind::Font), 0);
  EXPECT_EQ(testing::liveMenus(), 0);
  EXPECT_EQ(testing::liveGlobalBlocks(), 0);
  EXPECT_EQ(testing::openFiles(), 0);
  EXPECT_EQ(GetWinFlags(), WF_PMODE | WF_CPU386);
  EXPECT_TRUE(GlobalAlloc(GMEM_MOVEABLE, 1));
  installHost(std::make_unique<HeadlessHost>());
  const HDC dc = GetDC(GetDesktopWindow());
  SetTextAlign(dc, TA_UPDATECP);
  ExtTextOut(dc, 0, 0, 0, nullptr, "x", 1, nullptr);
  EXPECT_EQ(trace.str(), "") << "the trace is off";
  EXPECT_DEATH(
      {
        DOSREGS r = endWith(9);
        DOS3Call(r);
        std::abort();
      },
      "")
      << "no exit handler is left to throw";
  testing::resetPlatform();
}

}  // namespace
}  // namespace platform::headless
