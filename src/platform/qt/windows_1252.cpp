/*
 * Turns each byte into exactly one UTF-16 unit, zero bytes included.
 */
#include "platform/qt/windows_1252.h"

namespace platform::qt {

QString decodeWindows1252(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) {
    // Where char is signed, 0xE9 would otherwise compare below 0x20 and pass as a control.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      text.append(QChar(static_cast<char16_t>(byte)));
    } else {
      text.append(QChar(windows1252Char(byte).value_or(u'\uFFFD')));
    }
  }
  return text;
}

}  // namespace platform::qt
