// The drawing trace, read back into records: each paint with its client
// size and scroll position, where each run of text went, in which font and
// colours, and where each line went. The one reader of the trace for the
// tests, benchmarks and tools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/types.h"

namespace yox::testing {

struct TracedPaint {
  int clientWidth = 0, clientHeight = 0, scroll = 0;
};

struct TracedText {
  int x = 0, y = 0, width = 0, height = 0;
  std::string bytes;  // the document bytes of the run
  std::string face;
  int fontHeight = 0, weight = 0;
  bool italic = false, underline = false, strikeOut = false;
  std::uint32_t textColor = 0, backColor = 0;
};

struct TracedLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0;
  std::uint32_t color = 0;
};

// One record of the trace.
using TraceRecord = std::variant<TracedPaint, TracedText, TracedLine>;

// Reads every record of a trace, in drawing order; throws std::runtime_error
// on a line it cannot read.
std::vector<TraceRecord> readTrace(std::string_view trace);

struct PageTrace {
  int clientWidth = 0, clientHeight = 0, scroll = 0;
  std::vector<TracedText> texts;
  std::vector<TracedLine> lines;

  // True when the layout went down to the bottom of the client area.
  bool reachesBottom() const;
};

// Reads the trace of exactly one paint; throws std::runtime_error on a line
// it cannot read.
PageTrace parsePageTrace(std::string_view trace);

// Reads the trace of any number of paints, one page each, in their order.
std::vector<PageTrace> parsePageTraces(std::string_view trace);

// The logical font a traced run was drawn in, as far as a host reads one:
// the face with the pitch and family the viewer gives it, height, weight,
// slant, underline and strike-out.
win16::LOGFONT logFontOf(const TracedText& text);

}  // namespace yox::testing
