/*
 * Plays the part of a user from a script and keeps what the core sets and fills as plain records,
 * so that a program runs with no display. Calls such as pressKey and scroll append steps to one
 * queue; waitForInput and messageBox take them off the front, and perform turns them into calls on
 * the core. Answers for file choosers wait in a queue of their own. All of it lives in one State
 * object, where windows and fonts are found by ids counted up from 1, so that 0 stays the null
 * reference. Steps have to be queued before the core waits, since an empty script leads to a close
 * request.
 */
#include "platform/headless/headless_host.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <stdexcept>

#include "platform/core.h"
#include "platform/fixed_color_scheme.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace platform::headless {

namespace {

struct KeyStep {
  win16::WPARAM key;
  bool alt;
};
struct MenuStep {
  std::uint16_t id;
};
struct ResizeStep {
  std::int16_t width, height;
};
struct CloseStep {};
struct ScrollStep {
  win16::WPARAM code;
  std::int16_t pos;
};
// Does nothing when performed: messageBox returns on it, and waitForInput drops one that comes up
// while no box is open.
struct AcknowledgeStep {};
using Step =
    std::variant<KeyStep, MenuStep, ResizeStep, CloseStep, ScrollStep, AcknowledgeStep>;

}  // namespace

struct HeadlessHost::State {
  HeadlessOptions options;
  // A record stays after destroyWindow, only marked as not alive, so that a test can still read
  // it. Map nodes do not move when others are added, which keeps pointers handed out by window()
  // valid.
  std::map<std::uint32_t, WindowRecord> windows;
  std::uint32_t nextWindow = 1;
  std::map<std::uint32_t, std::int32_t> fontHeights;
  std::uint32_t nextFont = 1;
  std::deque<Step> script;
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> messageBoxTexts;
  std::vector<FileChooserRequest> chooserRequests;
  bool exhausted = false;
  // Set when the close at the end of the script is posted, cleared when waitForInput takes another
  // step. Still set at a second wait with no steps, it means that the close was not obeyed.
  bool closeRequestedAtEnd = false;

  // Script steps act on the first window that is still alive: the viewer
  // has one.
  win16::HWND target() const {
    // The map is ordered by id, so the oldest live window is tried first; one that the core has no
    // handle for is passed over.
    for (const auto& [id, record] : windows) {
      if (!record.alive) continue;
      const win16::HWND hwnd = core().windowOf(HostWindow{id});
      if (hwnd) return hwnd;
    }
    return win16::HWND{};
  }

  // With no live window the step is lost, not kept for later. Keys, menu commands and close
  // requests only enter the core's queue, while a resize or a scroll runs the window procedure
  // before this returns.
  void perform(const Step& step) {
    const win16::HWND hwnd = target();
    if (!hwnd) return;
    std::visit(
        [&](const auto& s) {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, KeyStep>) {
            core().postKey(hwnd, s.key, s.alt);
          } else if constexpr (std::is_same_v<T, MenuStep>) {
            core().postMenuCommand(hwnd, s.id);
          } else if constexpr (std::is_same_v<T, ResizeStep>) {
            // The size is stored first, because clientResized asks this host for clientSize and
            // builds WM_SIZE from the answer.
            windows.at(core().hostWindowOf(hwnd).id).client =
                ClientSize{s.width, s.height};
            core().clientResized(hwnd);
          } else if constexpr (std::is_same_v<T, CloseStep>) {
            core().postCloseRequest(hwnd);
          } else if constexpr (std::is_same_v<T, ScrollStep>) {
            core().scrollAction(hwnd, s.code, s.pos);
          }
        },
        step);
  }

  WindowRecord* record(HostWindow window) {
    auto it = windows.find(window.id);
    return it == windows.end() ? nullptr : &it->second;
  }
};

HeadlessOptions HeadlessOptions::forClient(ClientSize client) {
  const auto twice = [](std::int16_t extent) {
    // Twice 16383 is 32766, the last doubling that fits in 16 bits; a larger extent such as 20000
    // gives 32767 instead of wrapping to a negative size.
    return static_cast<std::int16_t>(extent > 16383 ? 32767 : 2 * extent);
  };
  HeadlessOptions options;
  options.screen = {twice(client.width), twice(client.height)};
  options.clientSize = client;
  return options;
}

HeadlessHost::HeadlessHost(HeadlessOptions options) : state_(std::make_unique<State>()) {
  state_->options = options;
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::pressKey(win16::WPARAM virtualKey, bool altDown) {
  state_->script.push_back(KeyStep{virtualKey, altDown});
}

void HeadlessHost::chooseMenuItem(std::uint16_t id) {
  state_->script.push_back(MenuStep{id});
}

void HeadlessHost::resize(std::int16_t clientWidth, std::int16_t clientHeight) {
  state_->script.push_back(ResizeStep{clientWidth, clientHeight});
}

void HeadlessHost::requestClose() { state_->script.push_back(CloseStep{}); }

void HeadlessHost::scroll(win16::WPARAM code, std::int16_t thumbPos) {
  state_->script.push_back(ScrollStep{code, thumbPos});
}

void HeadlessHost::dragThumb(const std::vector<std::int16_t>& positions) {
  for (const std::int16_t pos : positions) scroll(win16::SB_THUMBTRACK, pos);
  // Positions 10 and 20 make four steps: track 10, track 20, position 20, end. An empty list makes
  // the end step alone, as back() must not be called on it.
  if (!positions.empty()) scroll(win16::SB_THUMBPOSITION, positions.back());
  scroll(win16::SB_ENDSCROLL, 0);
}

void HeadlessHost::acknowledgeMessageBox() {
  state_->script.push_back(AcknowledgeStep{});
}

void HeadlessHost::answerFileChooser(std::optional<std::string> path) {
  state_->answers.push_back(std::move(path));
}

std::size_t HeadlessHost::pendingSteps() const { return state_->script.size(); }

bool HeadlessHost::inputExhausted() const { return state_->exhausted; }

const std::vector<std::string>& HeadlessHost::messageBoxTexts() const {
  return state_->messageBoxTexts;
}

const std::vector<FileChooserRequest>& HeadlessHost::fileChooserRequests() const {
  return state_->chooserRequests;
}

HostFont HeadlessHost::createFont(const LOGFONT& lf) {
  // The sign of lfHeight is dropped, so -12 and 12 give the same cell height, and 0 takes 16 as
  // the default.
  const std::int32_t height = lf.lfHeight == 0 ? 16 : std::abs(std::int32_t{lf.lfHeight});
  const std::uint32_t id = state_->nextFont++;
  state_->fontHeights.emplace(id, height);
  return HostFont{id};
}

void HeadlessHost::deleteFont(HostFont font) { state_->fontHeights.erase(font.id); }

TextExtent HeadlessHost::measureText(HostFont font, std::span<const std::uint8_t> bytes) {
  auto it = state_->fontHeights.find(font.id);
  if (it == state_->fontHeights.end()) return TextExtent{};
  const std::int32_t height = it->second;
  // The halving is done in integers before the product: at height 15 a byte is 7 wide, so 10 bytes
  // measure 70, not 75.
  return TextExtent{static_cast<std::int32_t>(bytes.size()) * (height / 2), height};
}

// Text and lines are dropped without a count, unlike fills and presents, so a test cannot find
// them in a WindowRecord.
void HeadlessHost::drawText(HostWindow, const TextDraw&) {}

void HeadlessHost::drawLine(HostWindow, const LineDraw&) {}

void HeadlessHost::fillRect(HostWindow window, const RECT& rect, COLORREF color) {
  if (WindowRecord* record = state_->record(window)) {
    ++record->fills;
    record->lastFill = rect;
    record->lastFillColor = color;
  }
}

void HeadlessHost::present(HostWindow window, const RECT& rect) {
  if (WindowRecord* record = state_->record(window)) {
    ++record->presents;
    record->lastPresent = rect;
  }
}

ClientSize HeadlessHost::screenSize() { return state_->options.screen; }

HostWindow HeadlessHost::createWindow(const WindowSpec& spec) {
  WindowRecord record;
  record.spec = spec;
  // The title is kept apart from the spec: setTitle changes only this copy, and the spec still
  // tells how the window was created.
  record.title = spec.title;
  record.client =
      state_->options.clientSize.value_or(ClientSize{spec.width, spec.height});
  const std::uint32_t id = state_->nextWindow++;
  state_->windows.emplace(id, std::move(record));
  return HostWindow{id};
}

void HeadlessHost::destroyWindow(HostWindow window) {
  if (WindowRecord* record = state_->record(window)) record->alive = false;
}

void HeadlessHost::setTitle(HostWindow window, const std::string& title) {
  if (WindowRecord* record = state_->record(window)) record->title = title;
}

void HeadlessHost::setMenu(HostWindow window, const MenuData& menu) {
  if (WindowRecord* record = state_->record(window)) record->menu = menu;
}

void HeadlessHost::setScrollBar(HostWindow window, const ScrollBarState& bar) {
  if (WindowRecord* record = state_->record(window)) record->scrollBar = bar;
}

ClientSize HeadlessHost::clientSize(HostWindow window) {
  const WindowRecord* record = state_->record(window);
  return record != nullptr ? record->client : ClientSize{};
}

// No frame: the client area starts at the window's own corner.
std::optional<win16::POINT> HeadlessHost::clientOrigin(HostWindow window) {
  const WindowRecord* record = state_->record(window);
  if (record == nullptr) return std::nullopt;
  return win16::POINT{record->spec.x, record->spec.y};
}

COLORREF HeadlessHost::sysColor(int index) { return fixedSystemColor(index); }

// One step at a time, until one of them has left work for the queue. When
// the script has run out the window is asked to close, so that every
// program ends; a program that does not close then is a fault of the test.
void HeadlessHost::waitForInput() {
  State& s = *state_;
  while (!s.script.empty()) {
    // The step is copied and taken off before it is performed. The window procedure that it runs
    // may open a message box, which reads the same script and would otherwise meet this step
    // again.
    const Step step = s.script.front();
    s.script.pop_front();
    s.closeRequestedAtEnd = false;
    if (std::holds_alternative<AcknowledgeStep>(step)) continue;
    s.perform(step);
    // A scroll that posted nothing and invalidated nothing leaves GetMessage with nothing to
    // return, so the next step follows at once.
    if (core().hasPendingWork()) return;
  }
  // Never reset, even when more steps are queued later.
  s.exhausted = true;
  const win16::HWND hwnd = s.target();
  if (!hwnd) throw std::logic_error("headless input is exhausted and no window is left");
  // The first wait without steps posts the close and returns, and GetMessage can then fetch it. A
  // program that waits again with no step in between finds the flag set and ends here instead of
  // looping for ever.
  if (s.closeRequestedAtEnd) {
    throw std::logic_error("headless input is exhausted and the window did not close");
  }
  s.closeRequestedAtEnd = true;
  core().postCloseRequest(hwnd);
}

std::optional<std::string> HeadlessHost::chooseFile(const FileChooserRequest& request) {
  state_->chooserRequests.push_back(request);
  // The request is on record even when it is cancelled. An answer queued as nullopt cancels too,
  // but uses up its place in the queue.
  if (state_->answers.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(state_->answers.front());
  state_->answers.pop_front();
  return answer;
}

// While the box is up the script goes on, and after each step the window is
// served as a modal loop would serve it, until the script acknowledges the
// box. With no script left the box closes at once and serves nothing.
void HeadlessHost::messageBox(HostWindow, const std::string& text, const std::string&,
                              std::uint16_t) {
  std::cerr << text << '\n';
  state_->messageBoxTexts.push_back(text);
  while (!state_->script.empty()) {
    const Step step = state_->script.front();
    state_->script.pop_front();
    // Without an acknowledgement in the script, the box uses up every step that is left, and later
    // waits find none.
    if (std::holds_alternative<AcknowledgeStep>(step)) return;
    state_->perform(step);
    // pumpModal discards key messages, so a key step performed while the box is up does not reach
    // the window, whereas menu commands and close requests do.
    core().pumpModal();
  }
}

void HeadlessHost::exitProcess(int status) {
  std::cout.flush();
  std::cerr.flush();
  // std::exit does not unwind the stack, so objects in local variables of the callers, this host
  // perhaps among them, are not destroyed.
  std::exit(status);
}

// Finds destroyed windows as well; null means that this host never made a window with that id.
const HeadlessHost::WindowRecord* HeadlessHost::window(HostWindow window) const {
  return state_->record(window);
}

}  // namespace platform::headless
