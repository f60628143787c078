// The host with no display: fixed text metrics, settable screen and client
// sizes, no frame, and scripted input for tests and for rendering to files.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/host.h"
#include "platform/types.h"

namespace platform::headless {

// A font of cell height h measures n bytes as n * (h / 2) wide, h high.
struct HeadlessOptions {
  ClientSize screen{1024, 768};
  // When set, every window's client area has this size whatever its outer
  // size; otherwise the client area is the window's whole size.
  std::optional<ClientSize> clientSize;

  // A screen that holds a window of twice the client's size (as far as the
  // 16-bit range allows) and a client area fixed at `client`: what a program
  // that draws one page of that size needs.
  static HeadlessOptions forClient(ClientSize client);
};

class HeadlessHost final : public Host {
 public:
  explicit HeadlessHost(HeadlessOptions options = {});
  ~HeadlessHost() override;

  // The script: steps performed one at a time, in order, whenever the core
  // waits for input (GetMessage with nothing to do, or a modal dialog).
  void pressKey(win16::WPARAM virtualKey, bool altDown = false);
  void chooseMenuItem(std::uint16_t id);
  void resize(std::int16_t clientWidth, std::int16_t clientHeight);
  void requestClose();
  void scroll(win16::WPARAM code, std::int16_t thumbPos = 0);
  // SB_THUMBTRACK for each position, SB_THUMBPOSITION with the last one,
  // then SB_ENDSCROLL.
  void dragThumb(const std::vector<std::int16_t>& positions);
  void acknowledgeMessageBox();
  // Answers for the next file choosers, in order (not script steps); a
  // chooser with no answer left is cancelled.
  void answerFileChooser(std::optional<std::string> path);

  std::size_t pendingSteps() const;
  // True once the core waited for input after the script had run out; the
  // host then asks the window to close so that a program always ends.
  bool inputExhausted() const;
  const std::vector<std::string>& messageBoxTexts() const;
  const std::vector<FileChooserRequest>& fileChooserRequests() const;

  // Host.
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

  // What the core told the host, for tests.
  struct WindowRecord {
    WindowSpec spec;
    std::string title;
    MenuData menu;
    ScrollBarState scrollBar;
    ClientSize client;
    bool alive = true;
    // The drawing calls leave no pixels; what they were asked is kept.
    int presents = 0;
    RECT lastPresent{};
    int fills = 0;
    RECT lastFill{};
    COLORREF lastFillColor = 0;
  };
  const WindowRecord* window(HostWindow window) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::headless
