// The page that the web host draws into and takes its input from, as the
// host calls it: the canvas of the client area, the menu bar, the scroll
// bar, the dialogs and the text for screen readers (site/viewer.js). All
// coordinates are client pixels; the page maps them to the canvas's device
// pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace platform::web::page {

// Fonts: a file of the site at an em size, the character each byte draws
// (0: the face's missing-glyph box) and each byte's advance. The page loads
// the file once, on first use.
int addFont(std::string_view file, int pixelSize, const std::array<char16_t, 256>& chars,
            const std::array<std::int32_t, 256>& advances);
void removeFont(int font);

// Drawing into the client area.
void fill(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
          COLORREF color);
// One glyph per byte, each at the advances the font was added with, from x
// on the baseline.
void glyphs(int font, std::int32_t x, std::int32_t baseline,
            std::span<const std::uint8_t> bytes, COLORREF color);
void line(const LineDraw& line);
// A paint is over: what it drew is the page until the next one.
void present();
// The page's text for screen readers, as the last paint left it: the text,
// its lines as (start, end, heading level) and its runs as (start, end,
// marks), offsets into the text (PageText::lines() and runs()).
inline constexpr std::int32_t MARK_BOLD = 1;
inline constexpr std::int32_t MARK_ITALIC = 2;
inline constexpr std::int32_t MARK_UNDERLINE = 4;
inline constexpr std::int32_t MARK_STRIKE_OUT = 8;
void showText(std::u16string_view text, std::span<const std::int32_t> lines,
              std::span<const std::int32_t> runs);

// The window that the page shows: its title and menu (texts in the bytes of
// the program's code page), the scroll bar, the client area's size. A window
// with a scroll bar has it from the start.
void openWindow(std::string_view title, COLORREF background, bool scrollBar);
void closeWindow();
void setTitle(std::string_view title);
void clearMenu();
// Adds an item to the menu bar (parent -1) or to the pop-up that an earlier
// call returned; returns the item's number.
int addMenuItem(int parent, std::string_view text, std::uint16_t command, bool popup);
// True when the bar appeared or went, and the client area changed its size.
bool setScrollBar(const ScrollBarState& state);
ClientSize clientSize();
ClientSize screenSize();

// What the page's address asked for: the document to open (empty: none)
// and whether the drawing trace goes to the console.
struct Request {
  std::string documentName;
  bool trace = false;
};
Request request();

// One line of text on the browser's console.
void consoleLine(std::string_view line);

// Suspends the program until the page has handed in input (wake()).
void waitForInput();
// Lets the program that waits for input go on.
void wake();
// The browser's file chooser, offering the files whose names end as one of
// `extensions` (".yox,.txt"; empty: every file); the chosen file's path in
// the program's files (page_files.h), or nothing when the user cancelled.
std::optional<std::string> chooseFile(std::string_view extensions);
// A modal box with the text, the caption and one OK button; returns when it
// was acknowledged.
void messageBox(std::string_view text, std::string_view caption, bool stopIcon);
// The program is over: the page says so, with the status, and offers to
// start it again.
void programEnded(std::string_view programName, int status);

}  // namespace platform::web::page
