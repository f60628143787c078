#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "platform/core.h"
#include "platform/fixed_color_scheme.h"
#include "platform/fonts/host_font_table.h"
#include "platform/page_text/page_text.h"
#include "platform/user.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_face.h"

namespace platform::web {

namespace {

std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

// The file chooser's filter: the extensions of the patterns "*.ext" of every
// filter, as the browser's chooser takes them; a pattern for every file
// ("*", "*.*") offers every file.
std::string extensionsOf(const FileChooserRequest& request) {
  std::string extensions;
  for (const auto& [description, patterns] : request.filters) {
    std::size_t start = 0;
    while (start <= patterns.size()) {
      const std::size_t end = std::min(patterns.find(';', start), patterns.size());
      const std::string_view pattern =
          std::string_view(patterns).substr(start, end - start);
      if (pattern == "*" || pattern == "*.*") return {};
      if (pattern.size() > 2 && pattern.substr(0, 2) == "*.") {
        if (!extensions.empty()) extensions += ',';
        extensions += pattern.substr(1);
      }
      start = end + 1;
    }
  }
  return extensions;
}

class WebHost;
// The host that the page's input goes to: the program's one host.
WebHost* inputHost = nullptr;

class WebHost final : public Host {
 public:
  explicit WebHost(const WebHostOptions& options) : options_(options) {
    inputHost = this;
  }
  ~WebHost() override {
    if (inputHost == this) inputHost = nullptr;
  }

  HostFont createFont(const LOGFONT& lf) override { return fonts_.create(lf); }
  void deleteFont(HostFont font) override { fonts_.remove(font); }
  TextExtent measureText(HostFont font, std::span<const std::uint8_t> bytes) override {
    return fonts_.measure(font, bytes);
  }

  void drawText(HostWindow window, const TextDraw& text) override;
  void drawLine(HostWindow window, const LineDraw& line) override {
    if (isPage(window) && line.width > 0) page::line(line);
  }
  void fillRect(HostWindow window, const RECT& rect, COLORREF color) override {
    if (!isPage(window) || rect.right <= rect.left || rect.bottom <= rect.top) return;
    page::fill(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               color);
  }
  void present(HostWindow window, const RECT& rect) override;

  ClientSize screenSize() override { return page::screenSize(); }
  HostWindow createWindow(const WindowSpec& spec) override;
  void destroyWindow(HostWindow window) override;
  void setTitle(HostWindow window, const std::string& title) override {
    if (isPage(window)) page::setTitle(title);
  }
  void setMenu(HostWindow window, const MenuData& menu) override;
  void setScrollBar(HostWindow window, const ScrollBarState& state) override;
  ClientSize clientSize(HostWindow window) override;
  COLORREF sysColor(int index) override { return fixedSystemColor(index); }

  void waitForInput() override {
    while (!core().hasPendingWork()) page::waitForInput();
  }
  std::optional<std::string> chooseFile(const FileChooserRequest& request) override;
  void messageBox(HostWindow owner, const std::string& text, const std::string& caption,
                  std::uint16_t style) override;
  [[noreturn]] void exitProcess(int status) override;

  // The page's input.
  void keyPressed(win16::WPARAM virtualKey, bool altDown) {
    feed([&](win16::HWND hwnd) { core().postKey(hwnd, virtualKey, altDown); });
  }
  void menuCommand(std::uint16_t id) {
    feed([&](win16::HWND hwnd) { core().postMenuCommand(hwnd, id); });
  }
  void closeRequested() {
    feed([](win16::HWND hwnd) { core().postCloseRequest(hwnd); });
  }
  void scrollAction(win16::WPARAM code, std::int16_t pos) {
    feed([&](win16::HWND hwnd) { core().scrollAction(hwnd, code, pos); });
  }
  void clientResized(ClientSize size) {
    client_ = size;
    feed([](win16::HWND hwnd) { core().clientResized(hwnd); });
  }
  void repaintRequested() {
    feed([](win16::HWND hwnd) { win16::InvalidateRect(hwnd, nullptr, win16::TRUE); });
  }
  void fileDropped(std::string path) {
    // Only while the program waits for commands: a chooser that is open
    // already has the user's attention.
    if (modalDepth_ > 0 || options_.openCommand == 0) return;
    droppedFile_ = std::move(path);
    menuCommand(options_.openCommand);
  }

 private:
  bool isPage(HostWindow window) const { return window.id != 0 && window.id == page_; }

  // Hands input to the core while the program is suspended, then lets the
  // program go on with it: a program that waits for input is woken, and a
  // dialog that is open has the paints and scrolls served at once, as a
  // modal loop serves them.
  template <typename Call>
  void feed(Call call) {
    const win16::HWND hwnd = core().windowOf(HostWindow{page_});
    if (!hwnd) return;
    // The browser build has no exceptions: nothing leaves these calls but
    // by returning (or by the end of the program).
    ++inputDepth_;
    call(hwnd);
    if (core().hasPendingWork()) {
      if (modalDepth_ > 0) {
        core().pumpModal();
      } else {
        page::wake();
      }
    }
    --inputDepth_;
  }

  WebHostOptions options_;
  HostFontTable<WebFace, BuiltFaceTable> fonts_;
  std::map<std::uint32_t, WindowSpec> windows_;
  std::uint32_t nextWindow_ = 0;
  // The window that the page shows (0: none); any further window has no
  // place on the page and draws nowhere.
  std::uint32_t page_ = 0;
  ClientSize client_;
  PageText text_;
  // The lines and runs of the text as the page takes them (page::showText).
  std::vector<std::int32_t> shownLines_;
  std::vector<std::int32_t> shownRuns_;
  std::optional<std::string> droppedFile_;
  // Inside a call from the page's input into the core, and inside a dialog
  // that suspends the program.
  int inputDepth_ = 0;
  int modalDepth_ = 0;
};

void WebHost::drawText(HostWindow window, const TextDraw& text) {
  if (!isPage(window)) return;
  const auto* font = fonts_.find(text.font);
  if (font == nullptr || !font->face) return;
  const FaceMetrics& m = font->face->metrics();
  if (text.mode == BackgroundMode::Opaque && text.extent.width > 0) {
    page::fill(text.x, text.y, text.extent.width, text.extent.height, text.backColor);
  }
  const std::int64_t baseline = std::int64_t{text.y} + m.ascent;
  if (font->face->pageFont() != 0) {
    page::glyphs(font->face->pageFont(), text.x, clamp32(baseline), text.bytes,
                 text.textColor);
  }
  if (font->underline) {
    page::fill(text.x, clamp32(baseline + m.underlineOffset), text.extent.width,
               m.underlineThickness, text.textColor);
  }
  if (font->strikeOut) {
    page::fill(text.x, clamp32(baseline - m.strikeOutOffset), text.extent.width,
               m.strikeOutThickness, text.textColor);
  }
  const FaceKey& key = font->face->key();
  RunLook look;
  look.weight = key.weight;
  look.italic = key.italic != 0;
  look.underline = font->underline;
  look.strikeOut = font->strikeOut;
  look.headingLevel = options_.headings.levelOf(key.height, key.weight);
  text_.addRun(text, m, std::move(look), client_);
}

// The marks of a run on a line of the given heading level (0: body text),
// as the page's text shows them: bold where the bold file draws it, but for
// the look of the line's own heading, which the heading says.
std::int32_t marksOf(const RunLook& look, int lineLevel) {
  std::int32_t marks = 0;
  const bool headingLook = lineLevel != 0 && look.headingLevel == lineLevel;
  if (fontWeightOf(look.weight) == FontWeight::Bold && !headingLook)
    marks |= page::MARK_BOLD;
  if (look.italic) marks |= page::MARK_ITALIC;
  if (look.underline) marks |= page::MARK_UNDERLINE;
  if (look.strikeOut) marks |= page::MARK_STRIKE_OUT;
  return marks;
}

void WebHost::present(HostWindow window, const RECT& rect) {
  if (!isPage(window)) return;
  page::present();
  const TextBox painted{rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top};
  if (text_.present(painted, client_) != PageText::Change::TEXT) return;
  shownLines_.clear();
  shownRuns_.clear();
  auto run = text_.runs().begin();
  for (const PageText::Line& line : text_.lines()) {
    shownLines_.insert(shownLines_.end(), {line.start, line.end, line.headingLevel});
    for (; run != text_.runs().end() && run->start < line.end; ++run) {
      shownRuns_.insert(shownRuns_.end(),
                        {run->start, run->end, marksOf(*run->look, line.headingLevel)});
    }
  }
  page::showText(text_.text(), shownLines_, shownRuns_);
}

HostWindow WebHost::createWindow(const WindowSpec& spec) {
  do {
    ++nextWindow_;
  } while (nextWindow_ == 0 || windows_.contains(nextWindow_));
  windows_.emplace(nextWindow_, spec);
  if (page_ == 0) {
    page_ = nextWindow_;
    page::openWindow(spec.title, spec.background, (spec.style & win16::WS_VSCROLL) != 0);
    client_ = page::clientSize();
  }
  return HostWindow{nextWindow_};
}

void WebHost::destroyWindow(HostWindow window) {
  windows_.erase(window.id);
  if (!isPage(window)) return;
  page_ = 0;
  text_ = PageText{};
  page::closeWindow();
}

void WebHost::setScrollBar(HostWindow window, const ScrollBarState& state) {
  if (!isPage(window) || !page::setScrollBar(state)) return;
  // The bar came or went, and the client area's size with it: the program
  // hears of it inside its own call, as a window heard of it from
  // SetScrollRange on the platform, so that its next paint has the new size
  // and the page is not painted twice.
  client_ = page::clientSize();
  if (const win16::HWND hwnd = core().windowOf(window)) core().clientResized(hwnd);
}

void WebHost::setMenu(HostWindow window, const MenuData& menu) {
  if (!isPage(window)) return;
  page::clearMenu();
  auto addItems = [](auto& self, int parent,
                     const std::vector<MenuItemData>& items) -> void {
    for (const MenuItemData& item : items) {
      const int added = page::addMenuItem(parent, item.text, item.id, item.isPopup);
      if (item.isPopup) self(self, added, item.popup);
    }
  };
  addItems(addItems, -1, menu);
}

ClientSize WebHost::clientSize(HostWindow window) {
  // The page measures at once what the browser's layout will make of it,
  // so that a paint right after a change of the scroll bar has its size.
  if (isPage(window)) {
    client_ = page::clientSize();
    return client_;
  }
  const auto it = windows_.find(window.id);
  if (it == windows_.end()) return ClientSize{};
  return ClientSize{it->second.width, it->second.height};
}

std::optional<std::string> WebHost::chooseFile(const FileChooserRequest& request) {
  if (droppedFile_) {
    std::optional<std::string> dropped = std::move(droppedFile_);
    droppedFile_.reset();
    return dropped;
  }
  // The program can be suspended only where it runs of its own accord,
  // never inside a call that the page's input made.
  if (inputDepth_ > 0 || modalDepth_ > 0) return std::nullopt;
  ++modalDepth_;
  std::optional<std::string> chosen = page::chooseFile(extensionsOf(request));
  --modalDepth_;
  return chosen;
}

void WebHost::messageBox(HostWindow, const std::string& text, const std::string& caption,
                         std::uint16_t style) {
  if (inputDepth_ > 0 || modalDepth_ > 0) {
    // A box asked for while the page's input is being served (or while
    // another box is open) cannot suspend the program: its text goes to
    // the console, and the program goes on as after OK.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return;
  }
  ++modalDepth_;
  page::messageBox(text, caption, (style & 0x00F0) == win16::MB_ICONSTOP);
  --modalDepth_;
}

void WebHost::exitProcess(int status) {
  std::fflush(nullptr);
  inputHost = nullptr;
  page::programEnded(options_.programName, status);
  emscripten_force_exit(status);
}

}  // namespace

std::unique_ptr<Host> makeWebHost(const WebHostOptions& options) {
  return std::make_unique<WebHost>(options);
}

PageRequest pageRequest() {
  page::Request request = page::request();
  return PageRequest{std::move(request.documentName), request.trace};
}

void ConsoleLines::writeLine(std::string_view line) { page::consoleLine(line); }

}  // namespace platform::web

// The page's input, as the page's script hands it in (site/viewer.js). The
// page calls these only while the program is suspended.
extern "C" {

EMSCRIPTEN_KEEPALIVE void yox_input_key(int virtualKey, int altDown) {
  using platform::web::inputHost;
  if (inputHost)
    inputHost->keyPressed(static_cast<win16::WPARAM>(virtualKey), altDown != 0);
}

EMSCRIPTEN_KEEPALIVE void yox_input_menu(int command) {
  using platform::web::inputHost;
  if (inputHost) inputHost->menuCommand(static_cast<std::uint16_t>(command));
}

EMSCRIPTEN_KEEPALIVE void yox_input_close() {
  using platform::web::inputHost;
  if (inputHost) inputHost->closeRequested();
}

EMSCRIPTEN_KEEPALIVE void yox_input_scroll(int code, int pos) {
  using platform::web::inputHost;
  if (inputHost) {
    inputHost->scrollAction(static_cast<win16::WPARAM>(code),
                            static_cast<std::int16_t>(std::clamp(pos, -32768, 32767)));
  }
}

EMSCRIPTEN_KEEPALIVE void yox_input_resized(int width, int height) {
  using platform::web::inputHost;
  const auto extent = [](int v) {
    return static_cast<std::int16_t>(std::clamp(v, 0, 32767));
  };
  if (inputHost)
    inputHost->clientResized(platform::ClientSize{extent(width), extent(height)});
}

EMSCRIPTEN_KEEPALIVE void yox_input_repaint() {
  using platform::web::inputHost;
  if (inputHost) inputHost->repaintRequested();
}

// `path` was made with the program's malloc and is the program's to free.
EMSCRIPTEN_KEEPALIVE void yox_input_dropped(char* path) {
  using platform::web::inputHost;
  const std::unique_ptr<char, decltype(&std::free)> owned(path, &std::free);
  if (inputHost && path != nullptr) inputHost->fileDropped(path);
}

}  // extern "C"
