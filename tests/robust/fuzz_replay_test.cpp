// The fuzzers' entries run in the normal test build as well: on every input
// kept from a finding, and on the documents the fuzzers start from at a few
// telling sizes and positions. A broken expectation aborts the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_viewer.h"
#include "fuzz/render_fuzz_entry.h"
#include "fuzz/tag_fuzz_entry.h"

namespace yox::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files in a folder with this extension, in name order.
std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplayTest : public ::testing::Test {
 protected:
  void TearDown() override { fuzz::endFuzzViewer(); }
};

// A kept input is named after the entry it goes to: render-*.bin, tag-*.bin.
TEST_F(FuzzReplayTest, KeptFindingsPass) {
  const std::vector<fs::path> kept =
      filesIn(YOX_SOURCE_DIR "/tests/robust/fuzz_regressions", ".bin");
  ASSERT_FALSE(kept.empty());
  for (const fs::path& file : kept) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<std::uint8_t> input = readBytes(file);
    const std::string name = file.filename().string();
    if (name.starts_with("render-")) {
      fuzz::renderFuzzInput(input.data(), input.size());
    } else if (name.starts_with("tag-")) {
      fuzz::tagFuzzInput(input.data(), input.size());
    } else {
      ADD_FAILURE() << "a kept input names its entry: render-*.bin or tag-*.bin";
    }
  }
}

// Documents at the edges of what the tags read: numbers beyond the 32-bit
// range, tags cut off by the end of the document, a heading's end with no
// line end after it. Each must be drawn, never end the viewer; an end
// aborts the replay with its status and the text of its box.
TEST_F(FuzzReplayTest, EdgeDocumentsDoNotEndTheViewer) {
  const std::string documents[] = {
      "<COLOR K 1E10>x",
      "<COLOR K -1E10>x",
      "<COLOR K 9E99>x",
      "<COLOR $FFFFFFFFF>x",
      "<COLOR K &H1FFFFFFFF>x",
      "<COLOR K 1E",
      "<H3>x</H>",
      "<COLOR K>",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    std::vector<std::uint8_t> input = {0x90, 0x01, 0x2C, 0x01, 0x00, 0x00, 0x07};
    input.insert(input.end(), document.begin(), document.end());
    fuzz::renderFuzzInput(input.data(), input.size());
    std::vector<std::uint8_t> tag = {1};
    tag.insert(tag.end(), document.begin(), document.end());
    fuzz::tagFuzzInput(tag.data(), tag.size());
  }
}

struct View {
  std::uint16_t width, height;
  std::int16_t scroll;
  std::uint8_t flags;
};

TEST_F(FuzzReplayTest, SeedDocumentsPass) {
  std::vector<fs::path> documents = filesIn(YOX_SOURCE_DIR "/examples", ".yox");
  for (const fs::path& golden : filesIn(YOX_SOURCE_DIR "/tests/render/golden", ".yox")) {
    documents.push_back(golden);
  }
  // The usual window, a narrow one scrolled down, an empty one, and the
  // largest with a position beyond every range.
  const View views[] = {
      {400, 300, 0, 7}, {80, 40, 3, 0}, {0, 0, 0, 7}, {32767, 32767, -1, 0}};
  for (const fs::path& document : documents) {
    SCOPED_TRACE(document.filename().string());
    const std::vector<std::uint8_t> bytes = readBytes(document);
    for (const View& view : views) {
      std::vector<std::uint8_t> input = {
          static_cast<std::uint8_t>(view.width),
          static_cast<std::uint8_t>(view.width >> 8),
          static_cast<std::uint8_t>(view.height),
          static_cast<std::uint8_t>(view.height >> 8),
          static_cast<std::uint8_t>(view.scroll),
          static_cast<std::uint8_t>(static_cast<std::uint16_t>(view.scroll) >> 8),
          view.flags};
      input.insert(input.end(), bytes.begin(), bytes.end());
      fuzz::renderFuzzInput(input.data(), input.size());
    }
    // Every tag of the document, read from its "<" on.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] != '<') continue;
      std::vector<std::uint8_t> input = {1};
      input.insert(input.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.end());
      fuzz::tagFuzzInput(input.data(), input.size());
    }
  }
}

}  // namespace
}  // namespace yox::test
