#include "app/quoted_name.h"

#include <locale.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <vector>

namespace yox::app {

namespace {

// The caller's character set (LC_CTYPE from the environment) for as long as
// one name is looked at, without changing the program's own locale.
class CallersCharacters {
 public:
  CallersCharacters() : locale_(::newlocale(LC_CTYPE_MASK, "", nullptr)) {
    if (locale_ == nullptr) locale_ = ::newlocale(LC_CTYPE_MASK, "C", nullptr);
    if (locale_ != nullptr) previous_ = ::uselocale(locale_);
  }
  ~CallersCharacters() {
    if (locale_ == nullptr) return;
    ::uselocale(previous_);
    ::freelocale(locale_);
  }
  CallersCharacters(const CallersCharacters&) = delete;
  CallersCharacters& operator=(const CallersCharacters&) = delete;

 private:
  locale_t locale_;
  locale_t previous_ = nullptr;
};

// What one character of a name asks of its quoting.
struct Piece {
  std::size_t length = 1;
  bool needsQuotes = false;
  // Written with a backslash: a letter for the common control bytes, three
  // octal digits for every other byte that cannot be shown.
  bool escaped = false;
  // Harmless inside double quotes as well: a name whose only other trouble
  // is a `'` is shown in double quotes.
  bool plainInDoubleQuotes = false;
};

constexpr std::string_view SHELL_SPECIAL = "!\"$&()*;<=>?[\\^`|";

bool isPlainByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("%+,-./:]_@").find(c) != std::string_view::npos;
}

char escapeLetter(unsigned char c) {
  switch (c) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\v':
      return 'v';
    default:
      return 0;
  }
}

Piece asciiPiece(std::string_view name, std::size_t at) {
  const char c = name[at];
  Piece piece;
  if (isPlainByte(c)) {
    piece.plainInDoubleQuotes = true;
  } else if (c == '#' || c == '~') {
    // Special only where a word starts.
    piece.needsQuotes = at == 0;
    piece.plainInDoubleQuotes = at == 0;
  } else if (c == '{' || c == '}') {
    // Special only as a word of its own.
    piece.needsQuotes = name.size() == 1;
    piece.plainInDoubleQuotes = name.size() == 1;
  } else if (c == ' ' || c == '\'') {
    piece.needsQuotes = true;
    piece.plainInDoubleQuotes = true;
  } else if (SHELL_SPECIAL.find(c) != std::string_view::npos) {
    piece.needsQuotes = true;
  } else {
    // A control byte or DEL.
    piece.needsQuotes = true;
    piece.escaped = true;
  }
  return piece;
}

// A byte from 128 on: a character of the caller's character set, shown as it
// is when it can be, or bytes that are escaped one by one.
Piece widePiece(std::string_view name, std::size_t at) {
  Piece piece;
  const auto byte = static_cast<unsigned char>(name[at]);
  if (MB_CUR_MAX == 1) {
    piece.escaped = !std::isprint(byte);
  } else {
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t length =
        std::mbrtowc(&wide, name.data() + at, name.size() - at, &state);
    if (length == static_cast<std::size_t>(-1) || length == 0) {
      piece.escaped = true;
    } else if (length == static_cast<std::size_t>(-2)) {
      // A character cut off by the end of the name: every byte left.
      piece.length = name.size() - at;
      piece.escaped = true;
    } else {
      piece.length = length;
      piece.escaped = !std::iswprint(static_cast<wint_t>(wide));
      // Old shells read a byte of these inside a character as the ASCII
      // character itself.
      for (std::size_t i = 1; i < length && !piece.escaped; ++i) {
        if (std::string_view("[\\^`|").find(name[at + i]) != std::string_view::npos) {
          piece.needsQuotes = true;
        }
      }
    }
  }
  piece.needsQuotes = piece.needsQuotes || piece.escaped;
  piece.plainInDoubleQuotes = !piece.escaped;
  return piece;
}

void appendEscape(std::string& out, unsigned char c) {
  out += '\\';
  if (const char letter = escapeLetter(c)) {
    out += letter;
    return;
  }
  out += static_cast<char>('0' + (c >> 6));
  out += static_cast<char>('0' + ((c >> 3) & 7));
  out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string quotedName(std::string_view name) {
  if (name.empty()) return "''";
  std::vector<Piece> pieces;
  {
    // Only a byte from 128 on is read in the caller's character set: loading
    // it opens and maps the locale's files, which an ASCII name (most names,
    // and every message a run prepares) does not need.
    std::optional<CallersCharacters> characters;
    for (std::size_t at = 0; at < name.size();) {
      const auto byte = static_cast<unsigned char>(name[at]);
      if (byte >= 0x80 && !characters) characters.emplace();
      pieces.push_back(byte < 0x80 ? asciiPiece(name, at) : widePiece(name, at));
      at += pieces.back().length;
    }
  }
  bool needsQuotes = false;
  bool plainInDoubleQuotes = true;
  for (const Piece& piece : pieces) {
    needsQuotes = needsQuotes || piece.needsQuotes;
    plainInDoubleQuotes = plainInDoubleQuotes && piece.plainInDoubleQuotes;
  }
  if (!needsQuotes) return std::string(name);
  if (plainInDoubleQuotes && name.find('\'') != std::string_view::npos) {
    std::string quoted(1, '"');
    quoted.append(name);
    quoted += '"';
    return quoted;
  }

  // Single quotes, left for $'...' around escaped bytes and for \' around
  // each quote.
  std::string out = "'";
  bool inEscapes = false;
  std::size_t at = 0;
  for (const Piece& piece : pieces) {
    const std::string_view bytes = name.substr(at, piece.length);
    at += piece.length;
    if (piece.escaped) {
      if (!inEscapes) out += "'$'";
      inEscapes = true;
      for (char c : bytes) appendEscape(out, static_cast<unsigned char>(c));
    } else if (bytes == "'") {
      out += "'\\''";
      inEscapes = false;
    } else {
      if (inEscapes) out += "''";
      inEscapes = false;
      out += bytes;
    }
  }
  out += '\'';
  return out;
}

}  // namespace yox::app
