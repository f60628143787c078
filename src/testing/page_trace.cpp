/*
 * Turns the drawing trace, one flat JSON object per line, into typed records and groups them into
 * pages. readTrace gives each non-empty line to an ObjectReader, which fills two maps by field
 * name, and then picks the fields that the line's op calls for. parsePageTraces opens a page at
 * every paint and adds the drawings that follow to it; parsePageTrace insists on a single page. A
 * failure throws, so a caller gets the whole result or none.
 */
#include "testing/page_trace.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <stdexcept>

#include "render/text_style.h"

namespace yox::testing {

namespace {

// The flat JSON objects of the trace: string and integer values only. Bytes
// of strings come as Latin-1 characters in UTF-8.
class ObjectReader {
 public:
  explicit ObjectReader(std::string_view line) : s_(line) {}

  // Splits the line into the two maps by the first character of each value: a quote means a
  // string, anything else must parse as a number. A key that comes twice keeps its last value.
  void read() {
    expect('{');
    while (peek() != '}') {
      if (peek() == ',') ++i_;
      const std::string key = readString();
      expect(':');
      if (peek() == '"') {
        strings_[key] = readString();
      } else {
        numbers_[key] = readNumber();
      }
    }
  }

  const std::string& string(const std::string& key) const {
    const auto it = strings_.find(key);
    if (it == strings_.end()) throw std::runtime_error("trace: no field " + key);
    return it->second;
  }
  long long number(const std::string& key) const {
    const auto it = numbers_.find(key);
    if (it == numbers_.end()) throw std::runtime_error("trace: no field " + key);
    return it->second;
  }

 private:
  // Throws at the end of the line, so the loops that wait for a closing quote or brace stop on a
  // line cut short.
  char peek() const {
    if (i_ >= s_.size()) throw std::runtime_error("trace: line ends early");
    return s_[i_];
  }
  void expect(char c) {
    if (peek() != c) throw std::runtime_error(std::string("trace: expected ") + c);
    ++i_;
  }
  long long readNumber() {
    long long value = 0;
    const auto [end, error] =
        std::from_chars(s_.data() + i_, s_.data() + s_.size(), value);
    // from_chars takes no leading blank or plus sign, and a value too large for long long fails
    // here as well.
    if (error != std::errc{}) throw std::runtime_error("trace: bad number");
    i_ = static_cast<std::size_t>(end - s_.data());
    return value;
  }
  std::string readString() {
    expect('"');
    std::string out;
    while (peek() != '"') {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '\\') {
        const char e = s_.at(i_ + 1);
        if (e == 'u') {
          unsigned value = 0;
          std::from_chars(s_.data() + i_ + 2, s_.data() + i_ + 6, value, 16);
          out += static_cast<char>(value);
          i_ += 6;
        } else {
          out += e;  // the trace escapes only '"' and '\' this way
          i_ += 2;
        }
      } else if (c >= 0xC0) {
        const auto next = static_cast<unsigned char>(s_.at(i_ + 1));
        // Joins a two-byte UTF-8 sequence into one byte: C3h A9h gives (3 << 6) | 29h = E9h.
        out += static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F));
        i_ += 2;
      } else {
        out += static_cast<char>(c);
        ++i_;
      }
    }
    ++i_;
    return out;
  }

  // A view only: the line's text must outlive read(), while the maps own copies of what was read.
  std::string_view s_;
  std::size_t i_ = 0;
  std::map<std::string, std::string> strings_;
  std::map<std::string, long long> numbers_;
};

int asInt(long long value) { return static_cast<int>(value); }

}  // namespace

// A bottom edge exactly on clientHeight counts: at height 480, a run at y 464 and 16 high reaches
// it. For a line only y1 is compared.
bool PageTrace::reachesBottom() const {
  for (const TracedText& text : texts) {
    if (text.y + text.height >= clientHeight) return true;
  }
  for (const TracedLine& line : lines) {
    if (line.y1 >= clientHeight) return true;
  }
  return false;
}

std::vector<TraceRecord> readTrace(std::string_view trace) {
  std::vector<TraceRecord> records;
  std::size_t start = 0;
  while (start < trace.size()) {
    std::size_t end = trace.find('\n', start);
    // The last line may lack its newline; end + 1 then lies past the size and ends the loop.
    if (end == std::string_view::npos) end = trace.size();
    const std::string_view line = trace.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    ObjectReader object(line);
    object.read();
    // An op other than the three below is parsed but yields no record.
    const std::string& op = object.string("op");
    if (op == "paint") {
      TracedPaint paint;
      paint.clientWidth = asInt(object.number("width"));
      paint.clientHeight = asInt(object.number("height"));
      paint.scroll = asInt(object.number("scroll"));
      records.emplace_back(paint);
    } else if (op == "text") {
      TracedText text;
      text.x = asInt(object.number("x"));
      text.y = asInt(object.number("y"));
      text.width = asInt(object.number("w"));
      text.height = asInt(object.number("h"));
      text.bytes = object.string("text");
      text.face = object.string("face");
      // "height" is the font's height here; the run's box has its own under "h".
      text.fontHeight = asInt(object.number("height"));
      text.weight = asInt(object.number("weight"));
      text.italic = object.number("italic") != 0;
      text.underline = object.number("underline") != 0;
      text.strikeOut = object.number("strike") != 0;
      text.textColor = static_cast<std::uint32_t>(object.number("fg"));
      text.backColor = static_cast<std::uint32_t>(object.number("bg"));
      records.emplace_back(std::move(text));
    } else if (op == "line") {
      TracedLine rule;
      rule.x1 = asInt(object.number("x1"));
      rule.y1 = asInt(object.number("y1"));
      rule.x2 = asInt(object.number("x2"));
      rule.y2 = asInt(object.number("y2"));
      rule.width = asInt(object.number("width"));
      rule.color = static_cast<std::uint32_t>(object.number("color"));
      records.emplace_back(rule);
    }
  }
  return records;
}

std::vector<PageTrace> parsePageTraces(std::string_view trace) {
  std::vector<PageTrace> pages;
  for (TraceRecord& record : readTrace(trace)) {
    if (const auto* paint = std::get_if<TracedPaint>(&record)) {
      PageTrace& page = pages.emplace_back();
      page.clientWidth = paint->clientWidth;
      page.clientHeight = paint->clientHeight;
      page.scroll = paint->scroll;
      continue;
    }
    if (pages.empty())
      throw std::runtime_error("trace: a drawing before the first paint");
    PageTrace& page = pages.back();
    if (auto* text = std::get_if<TracedText>(&record)) {
      page.texts.push_back(std::move(*text));
    } else if (const auto* line = std::get_if<TracedLine>(&record)) {
      page.lines.push_back(*line);
    }
  }
  return pages;
}

PageTrace parsePageTrace(std::string_view trace) {
  std::vector<PageTrace> pages = parsePageTraces(trace);
  if (pages.size() != 1) throw std::runtime_error("trace: not exactly one paint");
  // front() is an lvalue, so without the move the page would be copied.
  return std::move(pages.front());
}

win16::LOGFONT logFontOf(const TracedText& text) {
  // Zeroed first, so that the face name, cut to leave one byte, ends in a zero.
  win16::LOGFONT lf{};
  lf.lfHeight = static_cast<win16::INT>(text.fontHeight);
  lf.lfWeight = static_cast<win16::INT>(text.weight);
  lf.lfItalic = text.italic ? 1 : 0;
  lf.lfUnderline = text.underline ? 1 : 0;
  lf.lfStrikeOut = text.strikeOut ? 1 : 0;
  // Any face but FACE_TIMES and FACE_COURIER gets PITCH_ARIAL.
  lf.lfPitchAndFamily = text.face == FACE_TIMES     ? PITCH_TIMES
                        : text.face == FACE_COURIER ? PITCH_COURIER
                                                    : PITCH_ARIAL;
  std::memcpy(lf.lfFaceName, text.face.data(),
              std::min(text.face.size(), sizeof lf.lfFaceName - 1));
  return lf;
}

}  // namespace yox::testing
