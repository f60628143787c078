/*
 * Turns raw fuzz bytes into a page view, shows it on the running viewer and checks the result.
 * decode splits the bytes, show swaps the document, resizes, scrolls and paints, and the
 * live-object counts are compared at the end. Failures leave through require, not through the
 * return value. renderInput goes the other way and packs a view and a document into input bytes.
 */
#include "fuzz/render_fuzz_entry.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "document/document_loader.h"
#include "document/document_view.h"
#include "fuzz/fuzz_viewer.h"
#include "platform/core.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "shell/main_window.h"
#include "shell/one_page.h"
#include "testing/platform_seams.h"

namespace yox::fuzz {

using namespace win16;
namespace {

using platform::testing::GdiKind;

struct RenderInput {
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::int16_t scroll = 0;
  bool traced = false;
  const std::uint8_t* document = nullptr;
  std::size_t length = 0;
};

// Accepts input of any length, as the header starts as zeros and only the bytes present are
// copied. The three bytes 2C 01 05 give width 300, height 5, scroll 0 and no document.
RenderInput decode(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[RENDER_HEADER_BYTES] = {};
  std::memcpy(header, data, std::min(size, RENDER_HEADER_BYTES));
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(header[at] | (header[at + 1] << 8));
  };
  RenderInput input;
  // Clearing the top bit keeps the size from 0 to 32767, so it never turns negative: FF FF gives
  // 32767. Zero stays possible.
  input.width = static_cast<std::int16_t>(word(0) & 0x7FFF);
  input.height = static_cast<std::int16_t>(word(2) & 0x7FFF);
  input.scroll = static_cast<std::int16_t>(word(4));
  // Holds for 32 of the 256 values of the byte, one in eight.
  input.traced = (header[6] & 0x07) == 0x07;
  if (size > RENDER_HEADER_BYTES) {
    // Points into the caller's data without a copy, so the input must not outlive it. With no
    // bytes past the header it stays null and the length 0.
    input.document = data + RENDER_HEADER_BYTES;
    input.length = std::min(size - RENDER_HEADER_BYTES, LARGEST_FUZZ_DOCUMENT);
  }
  return input;
}

// The document goes into a block of its own, as loadDocument leaves it.
void replaceDocument(const RenderInput& input) {
  // The old block goes first, since show expects a single live block at its end.
  releaseDocument();
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(input.length));
  require(static_cast<bool>(block), "a document block can be had");
  // An empty document still gets a block of its own, but has a null pointer and nothing to copy.
  if (input.length > 0) {
    std::memcpy(GlobalLock(block), input.document, input.length);
    GlobalUnlock(block);
  }
  documentBuffer = DocumentBuffer{block, static_cast<std::int32_t>(input.length)};
  initDocumentView(mainWindow, documentBuffer.handle, documentBuffer.length);
}

void show(const RenderInput& input) {
  fuzzViewer();
  // Counted after fuzzViewer, so that a start-up is not taken for a leak of the paint.
  const int contexts = platform::testing::liveDeviceContexts();
  replaceDocument(input);

  resizeClient(input.width, input.height);
  scrollToLine(input.scroll);

  // The first paint may go to the drawing trace; a second one must draw
  // the same, which a client area without width or height never gets.
  takeDrawing();
  // Static, so that the stream still exists if a finding unwinds this function while the platform
  // holds its address.
  static std::ostringstream trace;
  if (input.traced) {
    // Drops the text of earlier traced inputs, which would otherwise satisfy the check on the
    // beginning.
    trace.str("");
    platform::setTrace(&trace);
  }
  UpdateWindow(mainWindow);
  platform::setTrace(nullptr);
  // Holds only what this update drew, because the call before the paint emptied the record.
  const Drawing first = takeDrawing();
  if (input.width > 0 && input.height > 0) {
    require(first.paints == 1, "the new document is painted once");
    require(!input.traced || trace.str().starts_with("{\"op\":\"paint\""),
            "the trace starts with the paint");
    // Marks the whole client area as needing paint; without it UpdateWindow would find nothing to
    // do.
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
    // Compares the number of paints as well as the digest, so the repeat must also be exactly one
    // paint.
    require(takeDrawing() == first, "painting the same page again draws the same");
  }

  // The last font of the page stays selected in the window's own context;
  // every other object of the paint is gone.
  require(platform::testing::liveObjects(GdiKind::Font) == 1, "one font is left");
  require(platform::testing::liveObjects(GdiKind::Pen) == 0, "no pen is left");
  require(platform::testing::liveObjects(GdiKind::Brush) == 0, "no brush is left");
  require(platform::testing::liveGlobalBlocks() == 1, "the document is the only block");
  require(platform::testing::globalBytesInUse() == input.length,
          "the block is as long as the document");
  require(platform::testing::openFiles() == 0, "no file is open");
  require(platform::testing::liveDeviceContexts() == contexts,
          "the paint released its device contexts");
}

}  // namespace

int renderFuzzInput(const std::uint8_t* data, std::size_t size) {
  const RenderInput input = decode(data, size);
  show(input);
  return 0;
}

std::vector<std::uint8_t> renderInput(const RenderView& view,
                                      std::span<const std::uint8_t> document) {
  // Unsigned, so that the bytes below are the two's complement pattern: -2 is written as FE FF.
  const auto scroll = static_cast<std::uint16_t>(view.scroll);
  const std::uint8_t header[RENDER_HEADER_BYTES] = {
      static_cast<std::uint8_t>(view.width),
      static_cast<std::uint8_t>(view.width >> 8),
      static_cast<std::uint8_t>(view.height),
      static_cast<std::uint8_t>(view.height >> 8),
      static_cast<std::uint8_t>(scroll),
      static_cast<std::uint8_t>(scroll >> 8),
      static_cast<std::uint8_t>(view.traced ? 0x07 : 0x00)};
  // Nothing is cut here: decode drops the top bit of a size, so a width of 0x8001 is shown as 1,
  // and limits the document's length.
  std::vector<std::uint8_t> input(RENDER_HEADER_BYTES + document.size());
  std::copy(std::begin(header), std::end(header), input.begin());
  std::copy(document.begin(), document.end(), input.begin() + RENDER_HEADER_BYTES);
  return input;
}

}  // namespace yox::fuzz
