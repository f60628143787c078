/*
 * Builds tagged text documents from a seeded pseudo-random sequence, so that a seed and a size fix
 * each byte. generatedDocument takes headings, rules and paragraphs one line at a time until the
 * next would crowd the end, then pads a last line to the exact size. The line builders share one
 * Sequence by reference, and each draw moves it on. Adding, dropping or reordering a single draw
 * therefore changes all the text that follows it, and figures measured on the old text no longer
 * compare.
 */
#include "bench_document.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace yox::bench {

namespace {

// A fixed linear congruential sequence: the same document on every machine.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  // The product and sum wrap modulo 2^64, which unsigned arithmetic defines. The low bits of such
  // a sequence repeat after short periods, so the shift drops 33 of them and the upper 31 are
  // reduced to 0 to bound - 1. The bound must not be zero.
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((state_ >> 33) % bound);
  }
  // The draw is 0 to 99, so chance(10) holds for 0 to 9. It uses up one draw whichever way it
  // falls.
  bool chance(std::uint32_t percent) { return next(100) < percent; }

 private:
  std::uint64_t state_;
};

// The last word has bytes above 0x7F, and its literal is split because a hex escape takes in every
// hex digit that follows: the c after \xEF and the d after \xF6 would otherwise join the escape.
// The array's size is the bound of the word draw, so a word added or removed changes all the
// documents.
constexpr std::array<std::string_view, 48> kWords = {"the",
                                                     "viewer",
                                                     "lays",
                                                     "out",
                                                     "every",
                                                     "page",
                                                     "afresh",
                                                     "from",
                                                     "its",
                                                     "first",
                                                     "byte",
                                                     "with",
                                                     "word",
                                                     "wrap",
                                                     "at",
                                                     "window",
                                                     "width",
                                                     "tab",
                                                     "stops",
                                                     "and",
                                                     "fonts",
                                                     "that",
                                                     "tags",
                                                     "ask",
                                                     "for",
                                                     "a",
                                                     "document",
                                                     "holds",
                                                     "headings",
                                                     "bold",
                                                     "italic",
                                                     "underline",
                                                     "colours",
                                                     "rules",
                                                     "of",
                                                     "plain",
                                                     "text",
                                                     "measured",
                                                     "run",
                                                     "by",
                                                     "one",
                                                     "line",
                                                     "advance",
                                                     "margin",
                                                     "scroll",
                                                     "position",
                                                     "quickly",
                                                     "\xDC"
                                                     "n\xEF"
                                                     "c\xF6"
                                                     "d\xE9"};

// Pairs of tags that switch a style on and off again around a few words.
struct TagPair {
  std::string_view open;
  std::string_view close;
};
// Each pair is equally likely. The last one nests two tags and closes them in reverse order.
constexpr std::array<TagPair, 12> kPairs = {{
    {"<B>", "</B>"},
    {"<I>", "</I>"},
    {"<UL>", "</UL>"},
    {"<STRIKE>", "</STRIKE>"},
    {"<FONT R>", "</FONT>"},
    {"<FONT T>", "</FONT>"},
    {"<FONT S>", "</FONT>"},
    {"<COLOR $0000C0>", "</COLOR>"},
    {"<COLOR $808000>", "</COLOR>"},
    {"<COLOR K $C0FFFF>", "</COLOR>"},
    {"<COLOR I>", "</COLOR>"},
    {"<b><i>", "</i></b>"},
}};

// Words go one space apart; the first of them follows an opening tag, a TAB
// or the start of the line directly.
void appendWords(std::string& line, Sequence& sequence, std::uint32_t count,
                 bool directly = false) {
  for (std::uint32_t i = 0; i < count; ++i) {
    // The flag matters for the first word alone; later words get their space from the second half
    // of the test. A line that ends in a closing tag gets a space too.
    if (!(i == 0 && directly) && !line.empty() && line.back() != '\t') line += ' ';
    line += kWords[sequence.next(static_cast<std::uint32_t>(kWords.size()))];
  }
}

// Chooses a target of 5 to 18 words, or 25 to 54 for one line in five, then writes up to three
// tagged spans and fills up with plain words.
std::string paragraphLine(Sequence& sequence) {
  std::string line;
  if (sequence.chance(10)) line += '\t';
  // Mostly lines of one window width or less, some two or three widths.
  const std::uint32_t words =
      sequence.chance(20) ? 25 + sequence.next(30) : 5 + sequence.next(14);
  const bool tagged = sequence.chance(85);
  const std::uint32_t spans = tagged ? 1 + sequence.next(3) : 0;
  std::uint32_t written = 0;
  for (std::uint32_t span = 0; span < spans; ++span) {
    appendWords(line, sequence, 1 + sequence.next(4));
    const TagPair& pair =
        kPairs[sequence.next(static_cast<std::uint32_t>(kPairs.size()))];
    line += ' ';
    line += pair.open;
    const std::uint32_t inside = 1 + sequence.next(3);
    appendWords(line, sequence, inside, true);
    line += pair.close;
    // The count is approximate: one to four words went before the tag, yet they count as one, so a
    // line can run past its target.
    written += inside + 1;
  }
  if (sequence.chance(8)) {
    line += " <<>tag";
  }
  // These two words are left out of the count as well.
  if (sequence.chance(10)) {
    line += '\t';
    appendWords(line, sequence, 2);
  }
  // The guard keeps the unsigned difference from wrapping: three spans of three words count as 12,
  // which is more than a target of 5.
  if (written < words) appendWords(line, sequence, words - written);
  return line;
}

std::string headingLine(Sequence& sequence) {
  std::string line = "<H";
  // The draw is 0 to 5, giving levels 1 to 6; the closing tag is the same for each level.
  line += static_cast<char>('1' + sequence.next(6));
  line += '>';
  appendWords(line, sequence, 2 + sequence.next(4), true);
  line += "</H>";
  return line;
}

}  // namespace

std::string benchDocument() {
  return generatedDocument(BENCH_DOCUMENT_SEED, BENCH_DOCUMENT_BYTES);
}

// The size comes from a sequence of its own, so drawing it takes nothing from the text's sequence.
// The text seed is offset by one so that document 0 does not share the bench document's seed.
std::string corpusDocument(std::uint32_t index) {
  // Sizes spread from about 1 KB to the largest, each document its own text.
  Sequence sizes(BENCH_DOCUMENT_SEED ^ (std::uint64_t{index} << 20));
  // The bound is 65535 - 1024 + 1 = 64512, so the draw ends at 64511 and the size lies between
  // 1024 and 65535 inclusive.
  const std::size_t bytes = 1024 + sizes.next(BENCH_DOCUMENT_BYTES - 1024 + 1);
  return generatedDocument(BENCH_DOCUMENT_SEED + index + 1, bytes);
}

std::string generatedDocument(std::uint64_t seed, std::size_t bytes) {
  constexpr std::string_view kLineEnd = "\r\n";
  // The last line is sized to fill the document exactly; the lines before
  // it leave room for one.
  constexpr std::size_t kRoomForLast = 80;
  Sequence sequence(seed);
  std::string doc = "<H1><COLOR $0000FF>YOX bench document</H>";
  doc += kLineEnd;
  std::uint32_t lineNumber = 1;
  while (true) {
    std::string line;
    // Headings are tested first, so a number divisible by both, such as 851, gives a heading. The
    // opening line is not counted.
    if (lineNumber % 23 == 0) {
      line = headingLine(sequence);
    } else if (lineNumber % 37 == 0) {
      line = "<LINE>";
    } else {
      line = paragraphLine(sequence);
    }
    // Keeps doc.size() + 80 <= bytes after each line added. The opening line takes 43 bytes, so
    // this already holds at the smallest size of 256. The line that fails the test is thrown away,
    // but its draws are spent and the last line goes on from there.
    if (doc.size() + line.size() + kLineEnd.size() + kRoomForLast > bytes) {
      break;
    }
    doc += line;
    doc += kLineEnd;
    ++lineNumber;
  }
  std::string last;
  // At least 78 by the loop's rule, so the subtraction cannot wrap.
  const std::size_t room = bytes - doc.size() - kLineEnd.size();
  while (last.size() + 12 < room) appendWords(last, sequence, 1);
  // The loop above stops with at most 12 bytes left. The longest word has 9 letters, 10 bytes with
  // its space, so at least 3 remain. A word of more than 12 letters in the table could overshoot
  // the room and make this count wrap.
  last.append(room - last.size(), 'x');
  doc += last;
  doc += kLineEnd;
  return doc;
}

}  // namespace yox::bench
