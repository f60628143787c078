// The fuzzers' entries run in the normal test build as well: on every input
// kept from a finding, and on the documents the fuzzers start from at a few
// telling sizes and positions. Each input that breaks an expectation or ends
// the viewer is a failure of the test, named with what it found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_viewer.h"
#include "fuzz/render_fuzz_entry.h"
#include "fuzz/tag_fuzz_entry.h"
#include "program_run.h"
#include "testing/platform_seams.h"

namespace yox::test {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;
// What a replay found, one "NAME: finding" each; empty when all went well.
using Findings = std::vector<std::string>;

Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The files in a folder with this extension, in name order.
std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void replay(Findings& findings, const std::string& name,
            const std::function<void()>& input) {
  if (const auto found = fuzz::findingOf(input)) findings.push_back(name + ": " + *found);
}

void replayRender(Findings& findings, const std::string& name, const Bytes& input) {
  replay(findings, name, [&] { fuzz::renderFuzzInput(input.data(), input.size()); });
}

void replayTag(Findings& findings, const std::string& name, const Bytes& input) {
  replay(findings, name, [&] { fuzz::tagFuzzInput(input.data(), input.size()); });
}

// A kept input is named after the entry it goes to: render-*.bin, tag-*.bin.
Findings replayKept(const fs::path& folder) {
  Findings findings;
  for (const fs::path& file : filesIn(folder, ".bin")) {
    const std::string name = file.filename().string();
    if (name.starts_with("render-")) {
      replayRender(findings, name, readBytes(file));
    } else if (name.starts_with("tag-")) {
      replayTag(findings, name, readBytes(file));
    } else {
      findings.push_back(name + ": names no entry (render-*.bin or tag-*.bin)");
    }
  }
  return findings;
}

// Each document is opened by name as yoxrender opens it, shown through the
// render entry in the usual window, a narrow one scrolled down, an empty
// one, and the largest with a position beyond every range, and read from
// each of its "<" on through the tag entry.
Findings replayDocuments(const std::vector<fs::path>& documents) {
  const fuzz::RenderView views[] = {{400, 300, 0, true},
                                    {80, 40, 3, false},
                                    {0, 0, 0, true},
                                    {32767, 32767, -1, false}};
  Findings findings;
  for (const fs::path& document : documents) {
    const std::string name = document.filename().string();
    replay(findings, name, [&] { fuzz::openInFuzzViewer(document.string()); });
    const Bytes bytes = readBytes(document);
    for (const fuzz::RenderView& view : views) {
      replayRender(
          findings,
          name + " in " + std::to_string(view.width) + "x" + std::to_string(view.height),
          fuzz::renderInput(view, bytes));
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] != '<') continue;
      const Bytes tag(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
      replayTag(findings, name + " at byte " + std::to_string(at),
                fuzz::tagInput(1, tag));
    }
  }
  return findings;
}

class FuzzReplayTest : public ::testing::Test {
 protected:
  void TearDown() override { fuzz::endFuzzViewer(); }
};

TEST_F(FuzzReplayTest, KeptFindingsPass) {
  const fs::path kept = YOX_SOURCE_DIR "/tests/robust/fuzz_regressions";
  ASSERT_FALSE(filesIn(kept, ".bin").empty());
  EXPECT_EQ(replayKept(kept), Findings{});
}

// Documents at the edges of what the tags read: numbers beyond the 32-bit
// range, tags cut off by the end of the document, a heading's end with no
// line end after it. Each must be drawn, never end the viewer.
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
  Findings findings;
  for (const std::string& document : documents) {
    replayRender(findings, "render " + document,
                 fuzz::renderInput({400, 300, 0, true}, bytesOf(document)));
    replayTag(findings, "tag " + document, fuzz::tagInput(1, bytesOf(document)));
  }
  EXPECT_EQ(findings, Findings{});
}

TEST_F(FuzzReplayTest, SeedDocumentsPass) {
  std::vector<fs::path> documents = filesIn(YOX_SOURCE_DIR "/examples", ".yox");
  for (const fs::path& golden : filesIn(YOX_SOURCE_DIR "/tests/render/golden", ".yox")) {
    documents.push_back(golden);
  }
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(replayDocuments(documents), Findings{});
}

// The replay itself finds what it is there to find: a document that ends
// the viewer (one byte longer than the format allows) and an input that
// breaks an expectation (its document block cannot be had), each named
// with what happened, among inputs that pass.
class PlantedReplayTest : public ProgramTest {
 protected:
  void TearDown() override {
    fuzz::endFuzzViewer();
    ProgramTest::TearDown();
  }
};

TEST_F(PlantedReplayTest, NamesTheDocumentThatEndsTheViewer) {
  const std::string fine = writeFile("fine.yox", "<B>bold</B>\r\ntext");
  const std::string tooLarge = writeFile("too-large.yox", std::string(65536, 'x'));
  EXPECT_EQ(replayDocuments({fine, tooLarge}),
            Findings{"too-large.yox: the viewer ended with status 77 after run-time "
                     "error 77, box \"yoxview Runtime Error  077\""});
}

TEST_F(PlantedReplayTest, NamesTheKeptInputThatBreaksAnExpectation) {
  fs::create_directory(tempDir() / "kept");
  const Bytes input = fuzz::renderInput({400, 300, 0, false}, bytesOf("text"));
  for (const char* name : {"render-a.bin", "render-b.bin", "tag-c.bin"}) {
    writeFile(std::string("kept/") + name, std::string(input.begin(), input.end()));
  }
  // Once the viewer runs, the next block that is asked for is refused.
  ASSERT_EQ(replayKept(tempDir() / "kept"), Findings{});
  platform::testing::failGlobalAlloc(1);
  EXPECT_EQ(replayKept(tempDir() / "kept"),
            Findings{"render-a.bin: expectation broken: a document block can be had"});
}

}  // namespace
}  // namespace yox::test
