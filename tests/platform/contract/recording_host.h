// A host that wraps another one: it passes every window, font and drawing
// call through and keeps a record of it, and it plays the user itself
// (waiting for input, dialogs, the end of the process), so that the
// contract suite runs the same on every host without a person or a display
// event loop.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"

namespace platform::contract {

// Holds its own copy of the text bytes, so that the record can be read after the drawing call has
// returned.
struct TextRecord {
  HostWindow window;
  HostFont font;
  std::int32_t x = 0, y = 0;
  std::string bytes;
  TextExtent extent;
  COLORREF textColor = 0, backColor = 0;
  BackgroundMode mode = BackgroundMode::Opaque;
};

struct FillRecord {
  HostWindow window;
  RECT rect;
  COLORREF color;
};

struct PresentRecord {
  HostWindow window;
  RECT rect;
};

struct MessageBoxRecord {
  HostWindow owner;
  std::string text, caption;
  std::uint16_t style;
};

// What ending the process turns into while the suite runs.
struct ProcessExit {
  // The status handed to exitProcess, for a test that catches the exception.
  int status;
};

class RecordingHost final : public Host {
 public:
  explicit RecordingHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}

  Host& inner() { return *inner_; }

  // The user's part. Without `onWait` a wait is a fault of the test.
  std::function<void()> onWait;
  // Runs while the core is still inside its message box call, so a test can act as if the box were
  // open. Unlike `onWait` it may stay empty, and the box then closes at once.
  std::function<void()> onMessageBox;
  // Used up from the front, one for each request. An entry without a value and an empty queue both
  // answer that no file was chosen.
  std::deque<std::optional<std::string>> chooserAnswers;

  // The record.
  std::vector<TextRecord> texts;
  std::vector<std::pair<HostWindow, LineDraw>> lines;
  // The lists only grow; a test that counts entries clears them right before the step it looks at.
  std::vector<FillRecord> fills;
  std::vector<PresentRecord> presents;
  // The maps are keyed by the id of the host window and keep only the latest state. Entries stay
  // after the window is destroyed, and reading a missing id with [] inserts an empty entry.
  std::map<std::uint32_t, ScrollBarState> scrollBars;
  std::map<std::uint32_t, MenuData> menus;
  std::map<std::uint32_t, std::string> titles;
  std::vector<HostWindow> destroyed;
  std::vector<FileChooserRequest> chooserRequests;
  std::vector<MessageBoxRecord> boxes;
  // Fonts created less fonts deleted, so a balanced run brings it back to its earlier value.
  int liveFonts = 0;
  int waits = 0;

  HostFont createFont(const LOGFONT& lf) override {
    const HostFont font = inner_->createFont(lf);
    // A creation that failed gives nothing to delete later, so counting it would upset the
    // balance.
    if (font) ++liveFonts;
    return font;
  }
  void deleteFont(HostFont font) override {
    --liveFonts;
    inner_->deleteFont(font);
  }
  TextExtent measureText(HostFont font, std::span<const std::uint8_t> bytes) override {
    return inner_->measureText(font, bytes);
  }
  void drawText(HostWindow window, const TextDraw& text) override {
    // The record is made before the call is passed on, so it is there even if the wrapped host
    // throws. The other drawing calls keep the same order.
    texts.push_back(TextRecord{window, text.font, text.x, text.y,
                               std::string(text.bytes.begin(), text.bytes.end()),
                               text.extent, text.textColor, text.backColor, text.mode});
    inner_->drawText(window, text);
  }
  void drawLine(HostWindow window, const LineDraw& line) override {
    lines.emplace_back(window, line);
    inner_->drawLine(window, line);
  }
  void fillRect(HostWindow window, const RECT& rect, COLORREF color) override {
    fills.push_back(FillRecord{window, rect, color});
    inner_->fillRect(window, rect, color);
  }
  void present(HostWindow window, const RECT& rect) override {
    presents.push_back(PresentRecord{window, rect});
    inner_->present(window, rect);
  }
  ClientSize screenSize() override { return inner_->screenSize(); }
  // Passed through without a record; only the destruction of windows is logged.
  HostWindow createWindow(const WindowSpec& spec) override {
    return inner_->createWindow(spec);
  }
  void destroyWindow(HostWindow window) override {
    destroyed.push_back(window);
    inner_->destroyWindow(window);
  }
  void setTitle(HostWindow window, const std::string& title) override {
    titles[window.id] = title;
    inner_->setTitle(window, title);
  }
  void setMenu(HostWindow window, const MenuData& menu) override {
    menus[window.id] = menu;
    inner_->setMenu(window, menu);
  }
  void setScrollBar(HostWindow window, const ScrollBarState& state) override {
    scrollBars[window.id] = state;
    inner_->setScrollBar(window, state);
  }
  ClientSize clientSize(HostWindow window) override { return inner_->clientSize(window); }
  std::optional<win16::POINT> clientOrigin(HostWindow window) override {
    return inner_->clientOrigin(window);
  }
  COLORREF sysColor(int index) override { return inner_->sysColor(index); }
  void waitForInput() override {
    ++waits;
    // Throws instead of blocking, since nobody is there to supply input and the test would hang.
    // The wait is counted before that, so `waits` includes the failed one.
    if (!onWait) throw std::logic_error("the core waited for input unexpectedly");
    onWait();
  }
  std::optional<std::string> chooseFile(const FileChooserRequest& request) override {
    chooserRequests.push_back(request);
    if (chooserAnswers.empty()) return std::nullopt;
    // Copied out first, because pop_front destroys the element.
    std::optional<std::string> answer = chooserAnswers.front();
    chooserAnswers.pop_front();
    return answer;
  }
  void messageBox(HostWindow owner, const std::string& text, const std::string& caption,
                  std::uint16_t style) override {
    // Recorded ahead of the callback, so that the callback can already inspect the box it belongs
    // to.
    boxes.push_back(MessageBoxRecord{owner, text, caption, style});
    if (onMessageBox) onMessageBox();
  }
  // Leaving by an exception keeps the promise not to return, and lets the test program live on.
  [[noreturn]] void exitProcess(int status) override { throw ProcessExit{status}; }

 private:
  std::unique_ptr<Host> inner_;
};

}  // namespace platform::contract
