// The sample documents are what a new user opens first, so they must say what
// they show: no tag that swallows text by accident, no stray line ends, and
// the tour really walks through every tag and number form of the format.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path EXAMPLES = fs::path(YOX_SOURCE_DIR) / "examples";

std::string readDocument(const std::string& name) {
  std::ifstream in(EXAMPLES / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Tag {
  std::size_t at = 0;  // index of the "<"
  std::string text;    // as written
  std::string upper;   // as the viewer compares it
};

struct Scan {
  std::vector<Tag> tags;
  std::vector<std::string> faults;
};

// Walks the tags as the viewer reads them: the text runs to the first ">"
// among the 33 bytes after the "<". A tag that the viewer would cut, or that
// runs over a line end, is a fault of the document.
Scan scanTags(const std::string& doc) {
  Scan scan;
  for (std::size_t p = 0; p < doc.size(); ++p) {
    if (doc[p] != '<') continue;
    const std::size_t close = doc.find('>', p + 1);
    if (close == std::string::npos || close - (p + 1) > 33) {
      scan.faults.push_back("unterminated tag at byte " + std::to_string(p));
      continue;
    }
    Tag tag{p, doc.substr(p + 1, close - p - 1), {}};
    for (char c : tag.text) {
      const auto b = static_cast<unsigned char>(c);
      tag.upper += static_cast<char>(
          (b >= 0x61 && b <= 0x7A) || (b >= 0xE0 && b <= 0xFE) ? b - 0x20 : b);
    }
    if (tag.text.find_first_of("\r\n") != std::string::npos) {
      scan.faults.push_back("tag over a line end at byte " + std::to_string(p));
    }
    scan.tags.push_back(tag);
    p = close;
  }
  return scan;
}

// What a tag does, named by its form (and letter, for colours and faces);
// empty when the viewer drops it.
std::string formOf(const std::string& upper) {
  static const std::set<std::string> whole = {"<",  "H1", "H2", "H3", "H4", "H5", "H6",
                                              "/H", "B",  "/B", "I",  "/I", "UL", "/UL"};
  if (whole.count(upper) != 0) return upper;
  const std::string head = upper.substr(0, 4);
  if (head == "/COL" || head == "/FON" || head == "STRI" || head == "/STR" ||
      head == "LINE") {
    return head;
  }
  if (head == "COLO" && upper.size() > 6 &&
      std::string("$KI").find(upper[6]) != std::string::npos) {
    return head + " " + upper[6];
  }
  if (head == "FONT" && upper.size() > 5 &&
      std::string("RST").find(upper[5]) != std::string::npos) {
    return head + " " + upper[5];
  }
  return "";
}

// The number form of a background value: the seven bytes from the ninth.
std::string numberFormOf(const std::string& upper) {
  std::string value = upper.substr(8, 7);
  value.erase(0, value.find_first_not_of(' '));
  if (value.empty()) return "none";
  if (value[0] == '$' || value[0] == '%') return value.substr(0, 1);
  if (value[0] == '&') {
    return value.size() > 1 && std::string("HXOQ").find(value[1]) != std::string::npos
               ? value.substr(0, 2)
               : "&hex";
  }
  return value.find_first_of("ED") != std::string::npos ? "exponent" : "decimal";
}

class SampleDocument : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleDocument, IsWellFormedForTheViewer) {
  const std::string doc = readDocument(GetParam());
  ASSERT_FALSE(doc.empty());
  EXPECT_LT(doc.size(), 65535u);
  EXPECT_EQ(doc.find('\0'), std::string::npos) << "a NUL cuts the scroll range short";
  EXPECT_EQ(doc.substr(doc.size() - 2), "\r\n");
  for (std::size_t i = 0; i < doc.size(); ++i) {
    if (doc[i] == '\r') {
      ASSERT_TRUE(i + 1 < doc.size() && doc[i + 1] == '\n') << "bare CR at byte " << i;
    } else if (doc[i] == '\n') {
      ASSERT_TRUE(i > 0 && doc[i - 1] == '\r') << "bare LF at byte " << i;
    }
  }

  const Scan scan = scanTags(doc);
  EXPECT_EQ(scan.faults, std::vector<std::string>{});
  // The tour shows with these two that a tag which means nothing is dropped.
  const std::set<std::string> droppedOnPurpose = {"U", "S"};
  for (const Tag& tag : scan.tags) {
    if (formOf(tag.upper).empty() && droppedOnPurpose.count(tag.upper) == 0) {
      ADD_FAILURE() << "tag <" << tag.text << "> at byte " << tag.at << " does nothing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, SampleDocument,
                         ::testing::Values("tour.yox", "long.yox"),
                         [](const auto& example) {
                           return std::string(example.param).substr(0, 4);
                         });

TEST(TourDocument, ShowsEveryTagEveryFaceAndEveryBackgroundNumberForm) {
  const std::string doc = readDocument("tour.yox");
  std::set<std::string> forms;
  std::set<std::string> numberForms;
  bool lowerCase = false;
  for (const Tag& tag : scanTags(doc).tags) {
    const std::string form = formOf(tag.upper);
    forms.insert(form);
    if (form == "COLO K") numberForms.insert(numberFormOf(tag.upper));
    lowerCase = lowerCase || (!form.empty() && tag.text != tag.upper);
  }
  for (const char* form :
       {"<",      "H1",     "H2",     "H3",     "H4",     "H5",   "H6",
        "/H",     "B",      "/B",     "I",      "/I",     "UL",   "/UL",
        "STRI",   "/STR",   "FONT R", "FONT S", "FONT T", "/FON", "COLO $",
        "COLO K", "COLO I", "/COL",   "LINE"}) {
    EXPECT_EQ(forms.count(form), 1u) << form;
  }
  for (const char* number : {"$", "%", "&H", "&X", "&O", "&Q", "decimal", "exponent"}) {
    EXPECT_EQ(numberForms.count(number), 1u) << number;
  }
  EXPECT_TRUE(lowerCase) << "no lower-case tag";
  EXPECT_NE(doc.find('\t'), std::string::npos) << "no tab";
}

TEST(LongDocument, ScrollsThroughHundredsOfNumberedLines) {
  const std::string doc = readDocument("long.yox");
  std::map<std::string, int> count;
  for (const Tag& tag : scanTags(doc).tags) ++count[formOf(tag.upper).substr(0, 4)];
  const int headings =
      count["H1"] + count["H2"] + count["H3"] + count["H4"] + count["H5"] + count["H6"];
  EXPECT_GE(headings, 10);
  EXPECT_GE(count["LINE"], 5);
  EXPECT_GE(count["COLO"], 50);

  // The grey number that starts a line claims to be its scroll position,
  // the number of line ends before it.
  const std::string mark = "<COLOR $909090>";
  int lineEnds = 0;
  int numbered = 0;
  for (std::size_t start = 0; start < doc.size(); ++lineEnds) {
    const std::size_t end = doc.find("\r\n", start);
    const std::string line = doc.substr(start, end - start);
    if (line.rfind(mark, 0) == 0) {
      EXPECT_EQ(std::stoi(line.substr(mark.size())), lineEnds) << line;
      ++numbered;
    }
    start = end + 2;
  }
  EXPECT_GE(lineEnds, 300);
  EXPECT_GE(numbered, 250);
}

}  // namespace
