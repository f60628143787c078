// Reading tags, recognising them by their code and carrying out their effect.
#include "render/markup.h"

#include <algorithm>
#include <optional>

#include "document/document_bytes.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "render/number_reader.h"
#include "render/page_layout.h"
#include "render/render_state.h"
#include "render/text_style.h"

namespace yox {

using namespace win16;

namespace {

constexpr std::int32_t codeOf(std::string_view text) {
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < 4 && i < text.size(); ++i) {
    code |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i])) << (8 * i);
  }
  return static_cast<std::int32_t>(code);
}

// Forms shorter than four bytes match a tag whose code equals theirs; the
// four-byte forms match every tag text that begins with them, which comes to
// the same comparison of codes.
constexpr std::int32_t TAG_ESCAPE = codeOf("<");
constexpr std::int32_t TAG_COLOR = codeOf("COLO");
constexpr std::int32_t TAG_END_COLOR = codeOf("/COL");
constexpr std::int32_t TAG_H1 = codeOf("H1");
constexpr std::int32_t TAG_H2 = codeOf("H2");
constexpr std::int32_t TAG_H3 = codeOf("H3");
constexpr std::int32_t TAG_H4 = codeOf("H4");
constexpr std::int32_t TAG_H5 = codeOf("H5");
constexpr std::int32_t TAG_H6 = codeOf("H6");
constexpr std::int32_t TAG_END_HEADING = codeOf("/H");
constexpr std::int32_t TAG_FONT = codeOf("FONT");
constexpr std::int32_t TAG_END_FONT = codeOf("/FON");
constexpr std::int32_t TAG_BOLD = codeOf("B");
constexpr std::int32_t TAG_END_BOLD = codeOf("/B");
constexpr std::int32_t TAG_ITALIC = codeOf("I");
constexpr std::int32_t TAG_END_ITALIC = codeOf("/I");
constexpr std::int32_t TAG_UNDERLINE = codeOf("UL");
constexpr std::int32_t TAG_END_UNDERLINE = codeOf("/UL");
constexpr std::int32_t TAG_STRIKE = codeOf("STRI");
constexpr std::int32_t TAG_END_STRIKE = codeOf("/STR");
constexpr std::int32_t TAG_LINE = codeOf("LINE");
static_assert(TAG_H1 == 0x3148 && TAG_H6 == 0x3648);

// The bytes at the 1-based positions `position` onward, at most `length` of
// them; a position beyond the text gives nothing.
std::string_view attribute(std::string_view text, std::size_t position,
                           std::size_t length) {
  if (position > text.size()) return {};
  return text.substr(position - 1, length);
}

std::optional<char> attributeByte(std::string_view text, std::size_t position) {
  const std::string_view bytes = attribute(text, position, 1);
  if (bytes.empty()) return std::nullopt;
  return bytes[0];
}

void applyColorTag(HDC hdc, std::string_view text) {
  switch (attributeByte(text, 7).value_or('\0')) {
    case '$':
      if (const auto color = readNumber(attribute(text, 7, 7))) {
        SetTextColor(hdc, static_cast<COLORREF>(*color));
      }
      break;
    case 'K':
      // A real number beyond the 32-bit range makes the tag do nothing, so
      // that no document can end the viewer.
      if (const auto color = readNumber(attribute(text, 9, 7))) {
        SetBkColor(hdc, static_cast<COLORREF>(*color));
      }
      break;
    case 'I':
      applyInverseColors(hdc);
      break;
    default:
      break;
  }
}

void applyFontTag(HDC hdc, std::string_view text) {
  switch (attributeByte(text, 6).value_or('\0')) {
    case 'R':
      setStyleFace(FACE_TIMES, PITCH_TIMES);
      break;
    case 'S':
      setStyleFace(FACE_ARIAL, PITCH_ARIAL);
      break;
    case 'T':
      setStyleFace(FACE_COURIER, PITCH_COURIER);
      break;
    default:
      return;
  }
  selectStyleFont(hdc);
}

void startHeading(HDC hdc, std::string_view text) {
  const platform::HeadingStyle look = headingStyle(baseStyle.lfHeight, text[1] - '0');
  currentStyle.lfHeight = look.height;
  currentStyle.lfWeight = look.weight;
  selectStyleFont(hdc);
}

// "/H" takes the rest of its line, line end included, so that the renderer
// never sees that line end and keeps the style of the heading's line except
// for height and weight.
std::int32_t endHeading(HDC hdc, const std::uint8_t* doc, std::int32_t last,
                        std::int32_t end) {
  while (end <= last && doc[end] != BYTE_CR) ++end;
  if (end < last && doc[end + 1] == BYTE_LF) ++end;
  startNextLine(hdc);
  currentStyle.lfHeight = baseStyle.lfHeight;
  currentStyle.lfWeight = FW_NORMAL;
  selectStyleFont(hdc);
  return end;
}

// The rule lies one line advance below the top of the tag's line, and the
// current position stays at its right end.
void drawRule(HDC hdc) {
  const INT y = startNextLine(hdc);
  const HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
  const HGDIOBJ replaced = SelectObject(hdc, pen);
  DeleteObject(replaced);
  LineTo(hdc, pageRect.right, y);
}

void setStyleField(HDC hdc, BYTE TextStyle::*field, BYTE value) {
  currentStyle.*field = value;
  selectStyleFont(hdc);
}

void setWeight(HDC hdc, INT weight) {
  currentStyle.lfWeight = weight;
  selectStyleFont(hdc);
}

}  // namespace

TagRead readTag(const std::uint8_t* doc, std::int32_t from, std::int32_t last) {
  const std::int32_t limit = std::min(from + (TAG_MAX_TEXT - 1), last);
  std::int32_t end = from;
  while (end <= limit && doc[end] != BYTE_TAG_END) ++end;

  TagRead tag{std::string(static_cast<std::size_t>(end - from), '\0'), end};
  for (std::int32_t i = from; i < end; ++i) {
    std::uint8_t byte = doc[i];
    if ((byte >= 0x61 && byte <= 0x7A) || (byte >= 0xE0 && byte <= 0xFE)) {
      byte = static_cast<std::uint8_t>(byte - 0x20);
    }
    tag.text[static_cast<std::size_t>(i - from)] = static_cast<char>(byte);
  }
  return tag;
}

std::int32_t tagCode(std::string_view text) { return codeOf(text); }

std::int32_t applyTag(HDC hdc, const std::uint8_t* doc, std::int32_t last,
                      std::string_view text, std::int32_t end) {
  switch (tagCode(text)) {
    case TAG_ESCAPE:
      ExtTextOut(hdc, 0, 0, 0, nullptr, "<", 1, nullptr);
      break;
    case TAG_COLOR:
      applyColorTag(hdc, text);
      break;
    case TAG_END_COLOR:
      applyStyleColors(hdc, baseStyle);
      break;
    case TAG_H1:
    case TAG_H2:
    case TAG_H3:
    case TAG_H4:
    case TAG_H5:
    case TAG_H6:
      startHeading(hdc, text);
      break;
    case TAG_END_HEADING:
      return endHeading(hdc, doc, last, end);
    case TAG_FONT:
      applyFontTag(hdc, text);
      break;
    case TAG_END_FONT:
      restoreStyleFace();
      selectStyleFont(hdc);
      break;
    case TAG_BOLD:
      setWeight(hdc, FW_BOLD);
      break;
    case TAG_END_BOLD:
      setWeight(hdc, FW_NORMAL);
      break;
    case TAG_ITALIC:
      setStyleField(hdc, &TextStyle::lfItalic, 1);
      break;
    case TAG_END_ITALIC:
      setStyleField(hdc, &TextStyle::lfItalic, 0);
      break;
    case TAG_UNDERLINE:
      setStyleField(hdc, &TextStyle::lfUnderline, 1);
      break;
    case TAG_END_UNDERLINE:
      setStyleField(hdc, &TextStyle::lfUnderline, 0);
      break;
    case TAG_STRIKE:
      setStyleField(hdc, &TextStyle::lfStrikeOut, 1);
      break;
    case TAG_END_STRIKE:
      setStyleField(hdc, &TextStyle::lfStrikeOut, 0);
      break;
    case TAG_LINE:
      drawRule(hdc);
      break;
    default:
      break;  // a text that matches no form is dropped
  }
  return end;
}

}  // namespace yox
