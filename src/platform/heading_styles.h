// What a heading looks like on a page: for each of the six levels, the cell
// height and the weight of the logical font that draws its text. The program
// hands this to a host that tells readers how a page is built (a screen
// reader's headings, a tagged PDF), so that the host can call a line a
// heading of its level from the fonts that draw it, without knowing any of
// the document's markup.
#pragma once

#include <array>

#include "platform/types.h"

namespace platform {

// The look of one heading level, in the logical font's own fields.
struct HeadingStyle {
  win16::INT height = 0;  // lfHeight; 0 for a level that has no look
  win16::INT weight = 0;  // lfWeight
  friend constexpr bool operator==(const HeadingStyle&, const HeadingStyle&) = default;
};

inline constexpr int HEADING_LEVELS = 6;

class HeadingStyles {
 public:
  // No heading looks at all: every line is body text.
  constexpr HeadingStyles() = default;
  // The looks of levels 1 to 6, in that order.
  constexpr explicit HeadingStyles(const std::array<HeadingStyle, HEADING_LEVELS>& levels)
      : levels_(levels) {}

  // The level, 1 to 6, of text drawn with a font of this height and weight,
  // or 0 when that is no heading's look (the first level wins should two
  // share one).
  constexpr int levelOf(win16::INT height, win16::INT weight) const {
    for (int level = 1; level <= HEADING_LEVELS; ++level) {
      const HeadingStyle& look = levels_[static_cast<std::size_t>(level - 1)];
      if (look.height != 0 && look.height == height && look.weight == weight)
        return level;
    }
    return 0;
  }

  constexpr const std::array<HeadingStyle, HEADING_LEVELS>& levels() const {
    return levels_;
  }

  friend constexpr bool operator==(const HeadingStyles&, const HeadingStyles&) = default;

 private:
  std::array<HeadingStyle, HEADING_LEVELS> levels_{};
};

}  // namespace platform
