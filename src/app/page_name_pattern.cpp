/*
 * Splits a name once around its number conversion, so that naming a page only joins the two stored
 * halves around the padded digits.
 */
#include "app/page_name_pattern.h"

#include <algorithm>

namespace yox {

std::optional<PageNamePattern> PageNamePattern::parse(std::string_view name) {
  const std::size_t percent = name.find('%');
  // "%%" is no escape here: it counts as two signs and gives none.
  if (percent == std::string_view::npos ||
      name.find('%', percent + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  PageNamePattern pattern;
  std::size_t at = percent + 1;
  if (at < name.size() && name[at] == '0') {
    pattern.zeros_ = true;
    ++at;
  }
  if (at < name.size() && name[at] >= '1' && name[at] <= '9') {
    pattern.width_ = name[at] - '0';
    ++at;
  } else if (pattern.zeros_) {
    return std::nullopt;  // "%0d" has a flag and no width
  }
  // At most one width digit was taken, so "%12d" fails here at the 2.
  if (at >= name.size() || name[at] != 'd') return std::nullopt;
  pattern.before_ = std::string(name.substr(0, percent));
  pattern.after_ = std::string(name.substr(at + 1));
  return pattern;
}

std::string PageNamePattern::nameOf(int number) const {
  std::string digits = std::to_string(number);
  // The width is a minimum: "%03d" turns 7 into 007 and leaves 1234 whole.
  if (digits.size() < static_cast<std::size_t>(width_)) {
    digits.insert(0, static_cast<std::size_t>(width_) - digits.size(),
                  zeros_ ? '0' : ' ');
  }
  return before_ + digits + after_;
}

}  // namespace yox
