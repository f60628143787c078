#include "platform/drawing_trace.h"

#include <cstring>
#include <string>

#include "platform/core.h"
#include "platform/core_state.h"

namespace platform::detail {

namespace {

// Each byte stands for the character of the same number (Latin-1), written
// as UTF-8; only what JSON itself requires is escaped.
void appendJsonBytes(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char TRACE_HEX_DIGITS[] = "0123456789abcdef";
  for (const std::uint8_t b : bytes) {
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b < 0x20) {
      out += "\\u00";
      out += TRACE_HEX_DIGITS[b >> 4];
      out += TRACE_HEX_DIGITS[b & 0x0F];
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
}

void field(std::string& out, const char* name, long long value) {
  out += ",\"";
  out += name;
  out += "\":";
  out += std::to_string(value);
}

void writeLine(const std::string& line) {
  if (TraceSink* sink = state().trace) sink->writeLine(line);
}

}  // namespace

bool traceOn() { return state().trace != nullptr; }

void tracePaint(int width, int height, int scroll) {
  if (!traceOn()) return;
  std::string line = "{\"op\":\"paint\"";
  field(line, "width", width);
  field(line, "height", height);
  field(line, "scroll", scroll);
  line += '}';
  writeLine(line);
}

void traceText(int x, int y, TextExtent extent, std::span<const std::uint8_t> bytes,
               const win16::LOGFONT& font, win16::COLORREF fg, win16::COLORREF bg) {
  if (!traceOn()) return;
  std::string line = "{\"op\":\"text\"";
  field(line, "x", x);
  field(line, "y", y);
  field(line, "w", extent.width);
  field(line, "h", extent.height);
  line += ",\"text\":\"";
  appendJsonBytes(line, bytes);
  line += "\",\"face\":\"";
  const std::size_t faceLength = strnlen(font.lfFaceName, win16::LF_FACESIZE);
  appendJsonBytes(line, std::span(reinterpret_cast<const std::uint8_t*>(font.lfFaceName),
                                  faceLength));
  line += '"';
  field(line, "height", font.lfHeight);
  field(line, "weight", font.lfWeight);
  field(line, "italic", font.lfItalic);
  field(line, "underline", font.lfUnderline);
  field(line, "strike", font.lfStrikeOut);
  field(line, "fg", fg);
  field(line, "bg", bg);
  line += '}';
  writeLine(line);
}

void traceLine(int x1, int y1, int x2, int y2, int width, win16::COLORREF color) {
  if (!traceOn()) return;
  std::string line = "{\"op\":\"line\"";
  field(line, "x1", x1);
  field(line, "y1", y1);
  field(line, "x2", x2);
  field(line, "y2", y2);
  field(line, "width", width);
  field(line, "color", color);
  line += '}';
  writeLine(line);
}

void flushTrace() {
  if (state().trace != nullptr) state().trace->flush();
}

}  // namespace platform::detail

namespace platform {

void setTraceSink(TraceSink* sink) {
  detail::flushTrace();
  detail::state().trace = sink;
}

}  // namespace platform
