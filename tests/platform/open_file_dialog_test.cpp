// GetOpenFileName: the request a host sees, and what a chosen path fills in.
#include <gmock/gmock.h>

#include <string>

#include "headless_fixture.h"
#include "platform/commdlg.h"

namespace platform::headless {
namespace {

using namespace win16;
using ::testing::ElementsAreArray;

class OpenFileDialog : public HeadlessFixture {
 protected:
  OPENFILENAME request(const char* filter, DWORD maxFile) {
    OPENFILENAME ofn{};
    ofn.lStructSize = 72;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file_;
    ofn.nMaxFile = maxFile;
    ofn.lpstrTitle = "Open...";
    return ofn;
  }
  char file_[512] = "";
};

TEST_F(OpenFileDialog, ChosenPathFillsTheRecordWhenItFits) {
  struct Case {
    std::string path;
    DWORD maxFile;
    bool chosen;
    UINT offset, extension;
  };
  const Case cases[] = {
      {"/home/u/doc.yox", 254, true, 8, 12},
      {"/a.b/file", 254, true, 5, 9},  // no extension: the terminating NUL
      {"name.yox", 254, true, 0, 5},
      {"/" + std::string(252, 'x'), 254, true, 1, 253},  // 253 bytes and the NUL
      {"/" + std::string(253, 'x'), 254, false, 0, 0},   // one byte too many
      {"/tmp/a.yox", 10, false, 0, 0},
      {"/tmp/a.yox", 11, true, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host().answerFileChooser(c.path);
    std::fill(std::begin(file_), std::end(file_), '\0');
    OPENFILENAME ofn = request("*.yox\0*.yox\0", c.maxFile);
    EXPECT_EQ(GetOpenFileName(&ofn) != FALSE, c.chosen);
    if (c.chosen) {
      EXPECT_EQ(std::string(file_), c.path);
      EXPECT_EQ(ofn.nFileOffset, c.offset);
      EXPECT_EQ(ofn.nFileExtension, c.extension);
    } else {
      EXPECT_STREQ(file_, "") << "nothing is written on Cancel";
    }
    EXPECT_EQ(host().fileChooserRequests().back().maxPath, c.maxFile);
  }
}

TEST_F(OpenFileDialog, FilterListBecomesPairs) {
  using Filter = std::pair<std::string, std::string>;
  struct Case {
    const char* list;
    std::vector<Filter> filters;
  };
  const Case cases[] = {
      {"*.yox\0*.yox\0", {{"*.yox", "*.yox"}}},
      {"Documents\0*.yox\0All files\0*.*\0",
       {{"Documents", "*.yox"}, {"All files", "*.*"}}},
      {"Lonely\0", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    OPENFILENAME ofn = request(c.list, 254);
    GetOpenFileName(&ofn);
    EXPECT_THAT(host().fileChooserRequests().back().filters, ElementsAreArray(c.filters));
  }
}

}  // namespace
}  // namespace platform::headless
