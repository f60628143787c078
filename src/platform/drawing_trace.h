// The drawing trace: one JSON object per line for each paint, text output
// and line, written by the core so that every host yields the same record.
#pragma once

#include <cstdint>
#include <span>

#include "platform/host.h"
#include "platform/types.h"

namespace platform::detail {

bool traceOn();
void tracePaint(int width, int height, int scroll);
void traceText(int x, int y, TextExtent extent, std::span<const std::uint8_t> bytes,
               const win16::LOGFONT& font, win16::COLORREF fg, win16::COLORREF bg);
void traceLine(int x1, int y1, int x2, int y2, int width, win16::COLORREF color);
void flushTrace();

}  // namespace platform::detail
