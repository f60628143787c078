// The file names of a document written page by page: a name with one number
// conversion in printf's style ("page-%03d.png"), filled in here rather than
// by printf, so that a name can never ask for anything but one number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yox {

class PageNamePattern {
 public:
  // The pattern of a name with exactly one "%d", "%Nd" or "%0Nd" (N from 1
  // to 9) and no other "%"; none for any other name.
  static std::optional<PageNamePattern> parse(std::string_view name);

  // The name of page `number`: the number in decimal, padded to the width
  // with blanks, or with zeros for "%0Nd".
  std::string nameOf(int number) const;

 private:
  std::string before_;
  std::string after_;
  int width_ = 0;
  bool zeros_ = false;
};

}  // namespace yox
