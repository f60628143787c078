// Movable global memory blocks and their failure seam.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/kernel.h"
#include "testing/platform_seams.h"

namespace platform {
namespace {

using namespace win16;

// Resets the platform before and after each test, so the counts of live blocks and bytes start
// from zero and a failure set by one test does not reach the next.
class GlobalMemory : public ::testing::Test {
 protected:
  void SetUp() override { testing::resetPlatform(); }
  void TearDown() override { testing::resetPlatform(); }
};

TEST_F(GlobalMemory, BlocksOfEverySizeUpTo16MiB) {
  struct Case {
    DWORD bytes;
    bool made;
  };
  // The limit of 16 MiB is inclusive: 16777216 bytes are granted and one more is refused.
  const Case cases[] = {
      {0, true},
      {1, true},
      {65535, true},
      {16u * 1024u * 1024u, true},
      {16u * 1024u * 1024u + 1u, false},
      {0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, c.bytes);
    EXPECT_EQ(static_cast<bool>(block), c.made);
    if (!block) {
      EXPECT_EQ(testing::liveGlobalBlocks(), 0);
      continue;
    }
    EXPECT_EQ(testing::liveGlobalBlocks(), 1);
    EXPECT_EQ(testing::globalBytesInUse(), c.bytes);
    EXPECT_EQ(GlobalSize(block), c.bytes);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr) << "even a block of 0 bytes has an address";
    // Touches both ends of the block. With 0 bytes there is nothing to write, and with 1 byte the
    // first and last are the same, so 0xCD would overwrite 0xAB.
    if (c.bytes > 1) {
      bytes[0] = 0xAB;
      bytes[c.bytes - 1] = 0xCD;
    }
    EXPECT_FALSE(GlobalUnlock(block)) << "the last unlock";
    if (c.bytes > 1) {
      // The contents must survive the time between two locks, when a movable block has no fixed
      // address.
      auto* again = static_cast<unsigned char*>(GlobalLock(block));
      EXPECT_EQ(again[0], 0xAB);
      EXPECT_EQ(again[c.bytes - 1], 0xCD);
      GlobalUnlock(block);
    }
    EXPECT_FALSE(GlobalFree(block)) << "0 on success";
    EXPECT_EQ(testing::liveGlobalBlocks(), 0);
    EXPECT_EQ(testing::globalBytesInUse(), 0u);
  }
}

// Under a real limit of address space, a block that does not fit is a
// failure that the caller sees (no handle), as it is on the original
// platform, not an exception that nobody catches. Tried in a child process,
// whose limit is its own: what it has mapped now and 4 MiB more.
TEST_F(GlobalMemory, ABlockBeyondTheAddressSpaceLimitIsNoHandle) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitized process's shadow memory does not fit under the limit";
#endif
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The first number in statm is the total mapped size in pages. With 4 MiB added, the 16 MiB
    // block cannot be mapped, while a block of 16 bytes still has room.
    const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (4 << 20);
    const rlimit space{limit, limit};
    // Exit code 3 means that the limit could not be set up, so nothing was tried.
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(3);
    // An exception must end the child here as code 4; otherwise it would unwind into the test
    // framework's copy in the child.
    try {
      const HGLOBAL large = GlobalAlloc(GMEM_MOVEABLE, 16u * 1024u * 1024u);
      // A small block after the refusal shows that memory is still usable, and the count of 1 that
      // the refused block was not recorded.
      const HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, 16);
      ::_exit(large ? 1 : !small || testing::liveGlobalBlocks() != 1 ? 2 : 0);
    } catch (...) {
      ::_exit(4);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: a handle came back; 2: the small block failed; 4: an exception";
}

TEST_F(GlobalMemory, InvalidHandlesGiveNothing) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 10);
  GlobalFree(block);
  // One handle was real and has been freed, the other was never given out; both must be treated
  // alike.
  for (const HGLOBAL h : {block, HGLOBAL{0x7777}}) {
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h) << "the handle comes back as the failure";
  }
}

TEST_F(GlobalMemory, LocksNestAndALockedBlockIsNotFreed) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 100);
  void* first = GlobalLock(block);
  EXPECT_EQ(GlobalLock(block), first);
  // GlobalUnlock returns true while locks remain: two locks were taken, so the first unlock gives
  // true and the second false.
  EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
  // A refused free returns the handle itself and leaves the block alive, so it can still be
  // unlocked and freed below.
  EXPECT_EQ(GlobalFree(block), block);
  EXPECT_EQ(testing::liveGlobalBlocks(), 1);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalFree(block));
}

TEST_F(GlobalMemory, FailureSeamSkipsThenFails) {
  // The first argument is how many allocations fail, the second how many succeed before that: call
  // 1 works, 2 and 3 fail, and 4 works again.
  testing::failGlobalAlloc(2, 1);
  std::vector<bool> made;
  for (int i = 0; i < 4; ++i) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    made.push_back(static_cast<bool>(block));
    if (block) GlobalFree(block);
  }
  EXPECT_EQ(made, (std::vector<bool>{true, false, false, true}));
}

}  // namespace
}  // namespace platform
