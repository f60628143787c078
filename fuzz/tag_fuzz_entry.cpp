/*
 * Checks the reading of numbers and tags against a second, separate reading of the same bytes,
 * then applies the tag to the live window. tagFuzzInput splits the input into a start index and a
 * document and runs the number check, the tag read and the tag's effect in that order, with one
 * TagRead passed along. The expected results are worked out here by simpler means, and any
 * difference goes to require. tagInput packs an index and a document back into input bytes.
 */
#include "fuzz/tag_fuzz_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "document/document_bytes.h"
#include "fuzz/fuzz_viewer.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "render/markup.h"
#include "render/number_reader.h"
#include "render/page_layout.h"
#include "render/render_state.h"
#include "render/text_style.h"
#include "shell/main_window.h"
#include "testing/platform_seams.h"

namespace yox::fuzz {

using namespace win16;
namespace {

using platform::testing::GdiKind;

// Short enough that based digits cannot overflow either: "$" leaves six hexadecimal digits, at
// most 0xFFFFFF.
constexpr std::size_t NUMBER_BYTES = 7;

// Both ranges lie 0x20 above their capitals, so 0xE9 becomes 0xC9. The second range is taken
// whole, so 0xF7 becomes 0xD7, while 0xFF stays.
std::uint8_t upperCased(std::uint8_t byte) {
  const bool lower = (byte >= 0x61 && byte <= 0x7A) || (byte >= 0xE0 && byte <= 0xFE);
  return lower ? static_cast<std::uint8_t>(byte - 0x20) : byte;
}

int digitOf(char c, int base) {
  // Starting at the base makes a character that is no digit fail the last test, just as a digit
  // too large does: "8" in base 8 gives -1.
  int value = base;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

// Stops at the first byte that is no digit of the base: "12G" in base 16 gives 18. No digits give
// 0.
std::int32_t digitsValue(std::string_view bytes, int base) {
  std::uint32_t value = 0;
  for (const char c : bytes) {
    const int digit = digitOf(c, base);
    if (digit < 0) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  return static_cast<std::int32_t>(value);
}

// False past the end, so the digit loops need no length test of their own.
bool isDigit(std::string_view s, std::size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

// A decimal number of at most seven bytes, read another way than the
// viewer does: the parts are put together as the C library's text form and
// converted in extended precision, which is exact at this length.
std::optional<std::int32_t> decimalValue(std::string_view s) {
  std::size_t i = 0;
  std::string sign;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++];
  std::string whole, fraction, exponent, exponentSign;
  while (isDigit(s, i)) whole += s[i++];
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (isDigit(s, i)) fraction += s[i++];
  }
  // D marks an exponent as E does; the letter itself is dropped, and the text below is built with
  // "e".
  if (i < s.size() && std::string_view("EeDd").find(s[i]) != std::string_view::npos) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponentSign = s[i++];
    while (isDigit(s, i)) exponent += s[i++];
  }
  // Without a digit before the exponent there is no number, so "-", "." and "E5" all give 0.
  if (whole.empty() && fraction.empty()) return 0;
  // Empty parts become 0, so that strtold gets a complete number: "-.5D1" becomes "-0.5e1", which
  // is -5, and "12E" becomes "12.0e0".
  const std::string text = sign + (whole.empty() ? "0" : whole) + "." +
                           (fraction.empty() ? "0" : fraction) + "e" + exponentSign +
                           (exponent.empty() ? "0" : exponent);
  // Cuts towards zero: "-2.7" gives -2.
  const long double value = std::truncl(std::strtold(text.c_str(), nullptr));
  // Must precede the cast, which is undefined for a value out of range. "2E9" passes, while "3E9"
  // gives no value.
  if (!(value >= -2147483648.0L && value <= 2147483647.0L)) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> expectedNumber(std::string_view bytes) {
  // Only spaces are skipped, and a text of nothing else counts as 0.
  const std::size_t first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const std::string_view s = bytes.substr(first);
  switch (s[0]) {
    case '$':
      return digitsValue(s.substr(1), 16);
    case '%':
      return digitsValue(s.substr(1), 2);
    case '&':
      // A lone "&" has no second byte to look at.
      if (s.size() < 2) return 0;
      switch (s[1]) {
        case 'H':
        case 'h':
          return digitsValue(s.substr(2), 16);
        case 'X':
        case 'x':
          return digitsValue(s.substr(2), 2);
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
          return digitsValue(s.substr(2), 8);
        default:
          // With no base letter the digits start right after the "&", hence substr(1): "&1F" is
          // 31, the same as "&H1F".
          return digitsValue(s.substr(1), 16);
      }
    default:
      return decimalValue(s);
  }
}

void checkNumber(const std::uint8_t* doc, std::size_t length) {
  const std::string_view bytes(reinterpret_cast<const char*>(doc),
                               std::min(length, NUMBER_BYTES));
  // A number out of range matches only if readNumber gives no value for it either.
  require(readNumber(bytes) == expectedNumber(bytes), "readNumber reads the value");
}

// The tag text runs up to the first ">" among at most 33 bytes, upper-cased,
// and `end` is the byte after it, or the end of the document.
void checkTagRead(const TagRead& tag, const std::uint8_t* doc, std::int32_t from,
                  std::int32_t last) {
  // The nearer of the length limit and the end of the document. When `from` is the document's
  // length, the only possible result is an empty text ending there.
  const std::int32_t furthest = std::min(from + TAG_MAX_TEXT, last + 1);
  require(tag.end >= from && tag.end <= furthest, "the terminator is within reach");
  require(tag.text.size() == static_cast<std::size_t>(tag.end - from),
          "the text is every byte before the terminator");
  for (std::size_t i = 0; i < tag.text.size(); ++i) {
    const std::uint8_t byte = doc[static_cast<std::size_t>(from) + i];
    require(byte != '>', "no \">\" inside the text");
    require(static_cast<std::uint8_t>(tag.text[i]) == upperCased(byte),
            "the text is upper-cased");
  }
  // An end short of both limits can have only one cause, the terminator. The first test also keeps
  // the read inside the document.
  if (tag.end <= last && tag.end < from + TAG_MAX_TEXT) {
    require(doc[tag.end] == '>', "a short text ends at its \">\"");
  }
  // Built by shifts as the expected code: "/H" gives 0x2F + 0x48 * 256 = 0x482F. A shorter text
  // leaves the upper bytes 0.
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < 4 && i < tag.text.size(); ++i) {
    code |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag.text[i])) << (8 * i);
  }
  require(tagCode(tag.text) == static_cast<std::int32_t>(code),
          "the code is the first four bytes, the first lowest");
}

// "/H" owns the rest of its line, its line end included; every other tag
// ends at its terminator.
void checkTagEnd(const TagRead& tag, std::int32_t result, const std::uint8_t* doc,
                 std::int32_t last) {
  // Codes cover four bytes, so "/HR" is not taken for "/H".
  if (tagCode(tag.text) != tagCode("/H")) {
    require(result == tag.end, "a tag ends at its terminator");
    return;
  }
  require(result >= tag.end && result <= last + 1, "/H ends within the document");
  // Steps back from the LF of a pair to its CR: with CR at 10 and LF at 11, result is 11 and
  // lineEnd 10. With a CR alone at 10 both are 10. At last + 1 no byte is read.
  const std::int32_t lineEnd =
      result <= last && doc[result] == BYTE_LF && result > tag.end ? result - 1 : result;
  for (std::int32_t i = tag.end; i < lineEnd; ++i) {
    require(doc[i] != BYTE_CR, "/H stops at the first line end");
  }
  // An LF without a CR before it does not count as a line end. The end of the document is tested
  // first, as there is no byte to read there.
  require(lineEnd == last + 1 || doc[lineEnd] == BYTE_CR, "/H ends at a line end");
  // Catches a result that stops on the CR although its LF follows.
  if (lineEnd < last && doc[lineEnd + 1] == BYTE_LF) {
    require(result == lineEnd + 1, "/H takes the LF of its line end");
  }
}

void applyOnWindow(const TagRead& tag, const std::uint8_t* doc, std::int32_t last) {
  fuzzViewer();
  // The page set-up that the renderer makes before the first tag.
  const HDC hdc = GetDC(mainWindow);
  GetClientRect(mainWindow, &pageRect);
  // Narrower by both margins, as the left edge stays at 0 and the text starts one margin in.
  pageRect.right = static_cast<INT>(pageRect.right - 2 * LAYOUT_LEFT_MARGIN);
  MoveTo(hdc, LAYOUT_LEFT_MARGIN, LAYOUT_FIRST_LINE);
  // The style is shared between inputs, so it is reset before the font and colours are taken from
  // it.
  resetStyle();
  selectStyleFont(hdc);
  applyStyleColors(hdc, currentStyle);

  const std::int32_t result = applyTag(hdc, doc, last, tag.text, tag.end);
  checkTagEnd(tag, result, doc, last);
  // Checked while the context is still held, with the page's font selected into it.
  require(platform::testing::liveObjects(GdiKind::Font) == 1,
          "one font exists after a tag");
  require(platform::testing::liveObjects(GdiKind::Pen) <= 1,
          "at most the pen of the rule exists after a tag");

  // As the end of a paint does, so that the next input starts clean.
  DeleteObject(SelectObject(hdc, GetStockObject(WHITE_PEN)));
  // Comes last, since the pen is swapped out through this context. A broken expectation above
  // skips both steps, and findingOf then ends the whole viewer.
  ReleaseDC(mainWindow, hdc);
}

}  // namespace

int tagFuzzInput(const std::uint8_t* data, std::size_t size) {
  // Without a first byte there is no start index.
  if (size == 0) return 0;
  const std::uint8_t* doc = data + 1;
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(size - 1, 0xFFFF));
  // Is -1 for an empty document, so that last + 1 is the length in every case.
  const std::int32_t last = length - 1;
  // Cut to the length and not to `last`, so the start may lie just past the end: index 200 in a
  // ten-byte document becomes 10, and the tag text is empty.
  const std::int32_t from = std::min<std::int32_t>(data[0], length);

  checkNumber(doc, static_cast<std::size_t>(length));
  const TagRead tag = readTag(doc, from, last);
  checkTagRead(tag, doc, from, last);
  applyOnWindow(tag, doc, last);
  return 0;
}

std::vector<std::uint8_t> tagInput(std::uint8_t from,
                                   std::span<const std::uint8_t> document) {
  std::vector<std::uint8_t> input(1 + document.size());
  // Stored as given, even past the document's end; tagFuzzInput does the cutting.
  input[0] = from;
  std::copy(document.begin(), document.end(), input.begin() + 1);
  return input;
}

}  // namespace yox::fuzz
