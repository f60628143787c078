// The host that draws pages into files and needs no display: the same
// FreeType faces and metrics as the desktop host, each window an off-screen
// page of its client size, drawn as pixels by the host and as vectors by
// cairo. It has no input: when the core waits
// for some, the window is asked to close, so that a program always ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/byte_sink.h"
#include "platform/heading_styles.h"
#include "platform/host.h"

namespace platform::raster {

// What a PDF says of itself in its document information.
struct PdfInfo {
  // The program named as the creator (empty: cairo's own name).
  std::string creator;
  // The name of the document the pages show (bytes of UTF-8, or else of
  // Windows-1252); none when empty.
  std::string title;
};

struct RasterHostOptions {
  ClientSize screen{1024, 768};
  // When set, every window's client area has this size whatever its outer
  // size; otherwise the client area is the window's whole size.
  std::optional<ClientSize> clientSize;
  // What the PDF files that the host writes say of themselves.
  PdfInfo pdf;
  // How headings look, so that a PDF's lines are tagged as the headings or
  // paragraphs they are.
  HeadingStyles headings;
};

enum class PageFormat : std::uint8_t { Png, Pdf, Svg };

// The largest image the host makes, in bytes of its pixels (4 per pixel):
// enough for a page of 8192 x 8192 pixels.
inline constexpr std::uint64_t RASTER_MAX_IMAGE_BYTES = std::uint64_t{256} << 20;

// The pixel size of a page of `client` drawn at `scale` device pixels per
// pixel (each side at least 1).
ClientSize scaledSize(ClientSize client, double scale);
std::uint64_t imageBytes(ClientSize pixels);

// Why a writer can write no page at all: the module of its writers could
// not be loaded. The names are the system's, for the program to word and
// quote in its message.
struct ModuleFailure {
  std::string module;  // the module's file; empty when it cannot be found
  // The file that the dynamic linker names: the module itself, or a library
  // that it needs; empty when it names none.
  std::string file;
  std::string reason;  // what happened to that file, in the system's words
};

// One output file of pages: a PNG or an SVG holds one page, a PDF any
// number. Each page is the window's client area as drawn at the time.
class PageWriter {
 public:
  virtual ~PageWriter() = default;
  // False when the page could not be encoded or written.
  virtual bool addPage(HostWindow window) = 0;
  // Completes the file; false when that failed.
  virtual bool finish() = 0;
  // True when a page failed because memory for it could not be had.
  virtual bool outOfMemory() const = 0;
  // Why no page can be written at all, when that is known beforehand.
  virtual std::optional<ModuleFailure> unavailable() const { return std::nullopt; }
};

class RasterHost final : public Host {
 public:
  explicit RasterHost(RasterHostOptions options = {});
  ~RasterHost() override;

  // A writer of pages into the sink at `scale` device pixels per pixel
  // (vector formats keep 96 pixels per inch whatever the scale). A PDF is
  // titled and tagged by the host's options.
  std::unique_ptr<PageWriter> pageWriter(PageFormat format, double scale, ByteSink& sink);

  HostFont createFont(const LOGFONT& lf) override;
  void deleteFont(HostFont font) override;
  TextExtent measureText(HostFont font, std::span<const std::uint8_t> bytes) override;
  void drawText(HostWindow window, const TextDraw& text) override;
  void drawLine(HostWindow window, const LineDraw& line) override;
  void fillRect(HostWindow window, const RECT& rect, COLORREF color) override;
  void present(HostWindow window, const RECT& rect) override;
  ClientSize screenSize() override;
  HostWindow createWindow(const WindowSpec& spec) override;
  void destroyWindow(HostWindow window) override;
  void setTitle(HostWindow window, const std::string& title) override;
  void setMenu(HostWindow window, const MenuData& menu) override;
  void setScrollBar(HostWindow window, const ScrollBarState& state) override;
  ClientSize clientSize(HostWindow window) override;
  std::optional<win16::POINT> clientOrigin(HostWindow window) override;
  COLORREF sysColor(int index) override;
  void waitForInput() override;
  std::optional<std::string> chooseFile(const FileChooserRequest& request) override;
  void messageBox(HostWindow owner, const std::string& text, const std::string& caption,
                  std::uint16_t style) override;
  [[noreturn]] void exitProcess(int status) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::raster
