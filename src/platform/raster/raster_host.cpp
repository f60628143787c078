#include "platform/raster/raster_host.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <stdexcept>
#include <utility>

#include "platform/core.h"
#include "platform/fixed_color_scheme.h"
#include "platform/fonts/host_font_table.h"
#include "platform/raster/glyph_strike.h"
#include "platform/raster/page_surface.h"
#include "platform/raster/page_writers.h"
#include "platform/raster/raster_face.h"

namespace platform::raster {

namespace {

// What a host that ends the process leaves to the kernel (exitProcess),
// kept where a leak checker still finds it.
const void* leftToTheEnd = nullptr;

}  // namespace

struct RasterHost::State {
  struct Window {
    WindowSpec spec;
    std::unique_ptr<PageSurface> page;
  };

  RasterHostOptions options;
  HostFontTable<RasterFace> fonts;
  // After the fonts, whose faces the strikes and the pages draw with.
  GlyphStrikes strikes;
  std::map<std::uint32_t, Window> windows;
  std::uint32_t nextWindow = 0;
  bool closeRequested = false;

  PageSurface* page(HostWindow window) {
    const auto it = windows.find(window.id);
    return it == windows.end() ? nullptr : it->second.page.get();
  }
};

ClientSize scaledSize(ClientSize client, double scale) {
  const auto side = [scale](std::int16_t extent) {
    const double pixels = std::round(std::max<int>(extent, 1) * scale);
    return static_cast<std::int16_t>(std::clamp(pixels, 1.0, 32767.0));
  };
  return ClientSize{side(client.width), side(client.height)};
}

std::uint64_t imageBytes(ClientSize pixels) {
  return std::uint64_t{4} * static_cast<std::uint64_t>(std::max<int>(pixels.width, 0)) *
         static_cast<std::uint64_t>(std::max<int>(pixels.height, 0));
}

RasterHost::RasterHost(RasterHostOptions options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
}

RasterHost::~RasterHost() = default;

std::unique_ptr<PageWriter> RasterHost::pageWriter(PageFormat format, double scale,
                                                   ByteSink& sink) {
  PageLookup pages = [this](HostWindow window) { return state_->page(window); };
  if (format == PageFormat::Png) {
    return makePngWriter(scale, sink, std::move(pages), state_->strikes);
  }
  return makeVectorWriter(format, sink, std::move(pages), state_->options.pdf);
}

HostFont RasterHost::createFont(const LOGFONT& lf) { return state_->fonts.create(lf); }

void RasterHost::deleteFont(HostFont font) { state_->fonts.remove(font); }

TextExtent RasterHost::measureText(HostFont font, std::span<const std::uint8_t> bytes) {
  return state_->fonts.measure(font, bytes);
}

void RasterHost::drawText(HostWindow window, const TextDraw& text) {
  PageSurface* page = state_->page(window);
  const auto* font = state_->fonts.find(text.font);
  if (page != nullptr && font != nullptr && font->face) {
    const FaceKey& key = font->face->key();
    page->drawText(*font->face, font->underline, font->strikeOut,
                   state_->options.headings.levelOf(key.height, key.weight), text);
  }
}

void RasterHost::drawLine(HostWindow window, const LineDraw& line) {
  if (PageSurface* page = state_->page(window)) page->drawLine(line);
}

void RasterHost::fillRect(HostWindow window, const RECT& rect, COLORREF color) {
  if (PageSurface* page = state_->page(window)) page->fillRect(rect, color);
}

// The page is the window's picture: nothing is shown anywhere.
void RasterHost::present(HostWindow, const RECT&) {}

ClientSize RasterHost::screenSize() { return state_->options.screen; }

HostWindow RasterHost::createWindow(const WindowSpec& spec) {
  State& s = *state_;
  do {
    ++s.nextWindow;
  } while (s.nextWindow == 0 || s.windows.contains(s.nextWindow));
  const ClientSize client =
      s.options.clientSize.value_or(ClientSize{spec.width, spec.height});
  s.windows.emplace(s.nextWindow, State::Window{spec, std::make_unique<PageSurface>(
                                                          client, spec.background)});
  return HostWindow{s.nextWindow};
}

void RasterHost::destroyWindow(HostWindow window) { state_->windows.erase(window.id); }

void RasterHost::setTitle(HostWindow, const std::string&) {}

void RasterHost::setMenu(HostWindow, const MenuData&) {}

void RasterHost::setScrollBar(HostWindow, const ScrollBarState&) {}

ClientSize RasterHost::clientSize(HostWindow window) {
  if (PageSurface* page = state_->page(window)) return page->size();
  return ClientSize{};
}

// No frame: the client area starts at the window's own corner.
std::optional<win16::POINT> RasterHost::clientOrigin(HostWindow window) {
  const auto it = state_->windows.find(window.id);
  if (it == state_->windows.end()) return std::nullopt;
  return win16::POINT{it->second.spec.x, it->second.spec.y};
}

COLORREF RasterHost::sysColor(int index) { return fixedSystemColor(index); }

// Nobody types into a page: the first wait asks the first window to close,
// so that every program ends; a program that waits again without closing is
// a fault.
void RasterHost::waitForInput() {
  State& s = *state_;
  win16::HWND target{};
  for (const auto& [id, window] : s.windows) {
    target = core().windowOf(HostWindow{id});
    if (target) break;
  }
  if (!target)
    throw std::logic_error("the raster host waits for input and no window is left");
  if (s.closeRequested) {
    throw std::logic_error("the raster host has no input and the window did not close");
  }
  s.closeRequested = true;
  core().postCloseRequest(target);
}

std::optional<std::string> RasterHost::chooseFile(const FileChooserRequest&) {
  return std::nullopt;
}

// The box's text goes to standard error, and the box closes at once.
void RasterHost::messageBox(HostWindow, const std::string& text, const std::string&,
                            std::uint16_t) {
  std::cerr << text << '\n' << std::flush;
}

void RasterHost::exitProcess(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // The faces, their font files, the glyphs and the pages are left to the
  // kernel, which takes the whole address space back at once: closing them
  // first would unmap every font file and page list by itself and free
  // each glyph and face record, for nothing a process about to end needs.
  leftToTheEnd = state_.release();
  std::exit(status);
}

}  // namespace platform::raster
