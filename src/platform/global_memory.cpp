// Movable global memory blocks. The blocks never move here, but callers
// still lock them for every use, as on the original platform.
#include <new>

#include "platform/core_state.h"
#include "platform/kernel.h"

namespace win16 {

namespace {

// Larger requests fail instead of exhausting the machine: no document or
// buffer of this system comes near it.
constexpr DWORD GLOBAL_LARGEST_BLOCK = 16u * 1024u * 1024u;

bool injectedFailure() {
  auto& s = platform::detail::state();
  if (s.allocFailCount <= 0) return false;
  if (s.allocFailSkip > 0) {
    --s.allocFailSkip;
    return false;
  }
  --s.allocFailCount;
  return true;
}

platform::detail::GlobalBlock* findBlock(HGLOBAL block) {
  auto& blocks = platform::detail::state().blocks;
  auto it = blocks.find(block.value);
  return it == blocks.end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, DWORD bytes) {
  auto& s = platform::detail::state();
  if (bytes > GLOBAL_LARGEST_BLOCK || injectedFailure()) return HGLOBAL{};
  const WORD handle =
      platform::detail::allocateHandle(s.nextBlock, WORD{0x0100}, s.blocks);
  if (handle == 0) return HGLOBAL{};
  // Memory that cannot be had is no handle, as on the original platform,
  // whose callers check for it (the viewer raises its own run-time error).
  try {
    platform::detail::GlobalBlock block;
    // Zeroed whatever the flags say; a block of 0 bytes still has an address.
    block.bytes = std::make_unique<std::uint8_t[]>(bytes == 0 ? 1 : bytes);
    block.size = bytes;
    s.blocks.emplace(handle, std::move(block));
  } catch (const std::bad_alloc&) {
    return HGLOBAL{};
  }
  s.blockBytes += bytes;
  return HGLOBAL{handle};
}

void* GlobalLock(HGLOBAL block) {
  platform::detail::GlobalBlock* b = findBlock(block);
  if (b == nullptr) return nullptr;
  ++b->locks;
  return b->bytes.get();
}

// Non-zero while the block is still locked after this call.
BOOL GlobalUnlock(HGLOBAL block) {
  platform::detail::GlobalBlock* b = findBlock(block);
  if (b == nullptr || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks > 0 ? TRUE : FALSE;
}

// A locked block is not freed (the handle comes back as the failure), so
// that no pointer obtained by a lock is left dangling.
HGLOBAL GlobalFree(HGLOBAL block) {
  auto& s = platform::detail::state();
  auto it = s.blocks.find(block.value);
  if (it == s.blocks.end() || it->second.locks > 0) return block;
  s.blockBytes -= it->second.size;
  s.blocks.erase(it);
  return HGLOBAL{};
}

DWORD GlobalSize(HGLOBAL block) {
  const platform::detail::GlobalBlock* b = findBlock(block);
  return b != nullptr ? b->size : 0;
}

}  // namespace win16
