// What a host supplies to the portable core: the parts that differ between a
// desktop and no display at all. The core owns all platform state (windows,
// queue, scroll bars, device contexts, GDI objects); a host owns every native
// object and makes and frees them when the core asks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

using win16::COLORREF;
using win16::LOGFONT;
using win16::RECT;

// Typed references to native objects that a host made.
template <typename Kind>
struct HostRef {
  std::uint32_t id = 0;
  constexpr explicit operator bool() const { return id != 0; }
  friend constexpr bool operator==(HostRef, HostRef) = default;
};
using HostFont = HostRef<struct HostFontKind>;
using HostWindow = HostRef<struct HostWindowKind>;

// Size of a measured run: width of exactly the bytes, cell height.
struct TextExtent {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct ClientSize {
  std::int16_t width = 0;
  std::int16_t height = 0;
};

// A menu as data, for a host to show. Texts keep the "&" mnemonic and the
// tab-separated key hint.
struct MenuItemData {
  std::string text;
  std::uint16_t id = 0;             // command identifier; 0 for a pop-up
  std::vector<MenuItemData> popup;  // items of a pop-up, empty for a command
  bool isPopup = false;
};
using MenuData = std::vector<MenuItemData>;

struct WindowSpec {
  std::string title;
  std::int16_t x = 0, y = 0, width = 0, height = 0;  // outer measures
  std::uint32_t style = 0;
  std::uint16_t classStyle = 0;
  COLORREF background = 0x00FFFFFF;
  bool hasIcon = false;
};

struct ScrollBarState {
  std::int16_t minPos = 0;
  std::int16_t maxPos = 0;
  std::int16_t pos = 0;
  bool visible() const { return minPos != maxPos; }
};

struct FileChooserRequest {
  std::string title;                                         // "Open..."
  std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
  std::string initialDir;   // empty: the current directory
  std::size_t maxPath = 0;  // room for the path including its NUL
  HostWindow owner;
};

enum class BackgroundMode : std::uint8_t { Transparent, Opaque };

struct TextDraw {
  HostFont font;
  std::int32_t x = 0, y = 0;  // top-left corner of the run
  std::span<const std::uint8_t> bytes;
  TextExtent extent;  // as measured by the same host
  COLORREF textColor = 0;
  COLORREF backColor = 0;
  BackgroundMode mode = BackgroundMode::Opaque;
};

struct LineDraw {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::int16_t width = 1;
  COLORREF color = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Measure.
  virtual HostFont createFont(const LOGFONT& lf) = 0;
  virtual void deleteFont(HostFont font) = 0;
  virtual TextExtent measureText(HostFont font, std::span<const std::uint8_t> bytes) = 0;

  // Draw into a window's surface; `present` shows what was drawn.
  virtual void drawText(HostWindow window, const TextDraw& text) = 0;
  virtual void drawLine(HostWindow window, const LineDraw& line) = 0;
  virtual void fillRect(HostWindow window, const RECT& rect, COLORREF color) = 0;
  virtual void present(HostWindow window, const RECT& rect) = 0;

  // Windows.
  virtual ClientSize screenSize() = 0;
  virtual HostWindow createWindow(const WindowSpec& spec) = 0;
  virtual void destroyWindow(HostWindow window) = 0;
  virtual void setTitle(HostWindow window, const std::string& title) = 0;
  // The name of the document that the window shows, as the program opened
  // it (a path); no call: no document.
  virtual void setDocumentName(HostWindow window, const std::string& name) {
    (void)window, (void)name;
  }
  virtual void setMenu(HostWindow window, const MenuData& menu) = 0;
  virtual void setScrollBar(HostWindow window, const ScrollBarState& state) = 0;
  virtual ClientSize clientSize(HostWindow window) = 0;
  // Screen position of the client area's top-left corner. None: the core
  // takes the outer position that the window was created with.
  virtual std::optional<win16::POINT> clientOrigin(HostWindow window) {
    (void)window;
    return std::nullopt;
  }
  virtual COLORREF sysColor(int index) = 0;

  // Input. Called by GetMessage when nothing is posted and no window needs
  // painting: wait until the host's input has become at least one posted
  // message or invalidation (through platform::core()).
  virtual void waitForInput() = 0;
  // Called by GetMessage before it looks at what is pending: what the host
  // held back while the core was calling it (a window's new size) goes to
  // the core now, before the next paint is taken.
  virtual void deliverHeldInput() {}

  // Dialogs. Both are modal; while they run, the host keeps serving the
  // main window's paint and scroll requests through core().pumpModal().
  virtual std::optional<std::string> chooseFile(const FileChooserRequest& request) = 0;
  virtual void messageBox(HostWindow owner, const std::string& text,
                          const std::string& caption, std::uint16_t style) = 0;

  // Ends the process with the status (after the core has flushed its trace).
  [[noreturn]] virtual void exitProcess(int status) = 0;
};

}  // namespace platform
