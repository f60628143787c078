// How far a drawn page reached down the document, for programs that write a
// document page by page.
#pragma once

#include <cstdint>

namespace yox {

struct PageReach {
  // The scroll position of the first line that the page did not show whole
  // (as far as its bottom); at least the page's own position.
  std::int32_t firstLineNotWhole = 0;
  // The page showed the document's last line whole.
  bool documentEnded = false;
};

}  // namespace yox
