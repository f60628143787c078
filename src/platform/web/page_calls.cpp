// The calls into the page's script (site/viewer.js), which the program's
// module knows as Module.yoxPage. Strings cross as a pointer and a length;
// the program's texts are bytes of its code page, which the page decodes.
#include "platform/web/page_calls.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

// clang-format off
EM_JS(int, yox_page_add_font, (const char* file, int fileLength, int pixelSize,
                               const char16_t* chars, const std::int32_t* advances), {
  return Module.yoxPage.addFont(UTF8ArrayToString(HEAPU8, file, fileLength), pixelSize,
                                HEAPU16.slice(chars >> 1, (chars >> 1) + 256),
                                HEAP32.slice(advances >> 2, (advances >> 2) + 256));
});
EM_JS(void, yox_page_remove_font, (int font), { Module.yoxPage.removeFont(font); });
EM_JS(void, yox_page_fill, (int x, int y, int width, int height, int color), {
  Module.yoxPage.fill(x, y, width, height, color);
});
EM_JS(void, yox_page_glyphs, (int font, int x, int baseline, const std::uint8_t* bytes,
                              int count, int color), {
  Module.yoxPage.glyphs(font, x, baseline, HEAPU8.subarray(bytes, bytes + count), color);
});
EM_JS(void, yox_page_line, (int x1, int y1, int x2, int y2, int width, int color), {
  Module.yoxPage.line(x1, y1, x2, y2, width, color);
});
EM_JS(void, yox_page_present, (), { Module.yoxPage.present(); });
EM_JS(void, yox_page_show_text, (const char16_t* text, int length, const std::int32_t* lines,
                                 int lineValues, const std::int32_t* runs, int runValues), {
  Module.yoxPage.showText(HEAPU16.subarray(text >> 1, (text >> 1) + length),
                          HEAP32.subarray(lines >> 2, (lines >> 2) + lineValues),
                          HEAP32.subarray(runs >> 2, (runs >> 2) + runValues));
});
EM_JS(void, yox_page_open_window, (const char* title, int length, int background,
                                   int scrollBar), {
  Module.yoxPage.openWindow(HEAPU8.slice(title, title + length), background,
                            scrollBar != 0);
});
EM_JS(void, yox_page_close_window, (), { Module.yoxPage.closeWindow(); });
EM_JS(void, yox_page_set_title, (const char* title, int length), {
  Module.yoxPage.setTitle(HEAPU8.slice(title, title + length));
});
EM_JS(void, yox_page_clear_menu, (), { Module.yoxPage.clearMenu(); });
EM_JS(int, yox_page_add_menu_item, (int parent, const char* text, int length, int command,
                                    int popup), {
  return Module.yoxPage.addMenuItem(parent, HEAPU8.slice(text, text + length), command,
                                    popup != 0);
});
EM_JS(int, yox_page_set_scroll_bar, (int minPos, int maxPos, int pos), {
  return Module.yoxPage.setScrollBar(minPos, maxPos, pos) ? 1 : 0;
});
EM_JS(int, yox_page_client_width, (), { return Module.yoxPage.clientWidth(); });
EM_JS(int, yox_page_client_height, (), { return Module.yoxPage.clientHeight(); });
EM_JS(int, yox_page_screen_width, (), { return Module.yoxPage.screenWidth(); });
EM_JS(int, yox_page_screen_height, (), { return Module.yoxPage.screenHeight(); });
EM_JS(char*, yox_page_document_name, (), {
  return Module.yoxPage.newString(Module.yoxPage.documentName());
});
EM_JS(int, yox_page_trace_wanted, (), { return Module.yoxPage.traceWanted() ? 1 : 0; });
EM_JS(void, yox_page_console_line, (const char* text, int length), {
  console.log(UTF8ArrayToString(HEAPU8, text, length));
});
EM_ASYNC_JS(void, yox_page_wait_for_input, (), { await Module.yoxPage.waitForInput(); });
EM_JS(void, yox_page_wake, (), { Module.yoxPage.wake(); });
EM_ASYNC_JS(char*, yox_page_choose_file, (const char* extensions, int length), {
  const path = await Module.yoxPage.chooseFile(UTF8ArrayToString(HEAPU8, extensions, length));
  return path === null ? 0 : Module.yoxPage.newString(path);
});
EM_ASYNC_JS(void, yox_page_message_box, (const char* text, int textLength,
                                         const char* caption, int captionLength,
                                         int stopIcon), {
  await Module.yoxPage.messageBox(HEAPU8.slice(text, text + textLength),
                                  HEAPU8.slice(caption, caption + captionLength),
                                  stopIcon != 0);
});
EM_JS(void, yox_page_program_ended, (const char* name, int length, int status), {
  Module.yoxPage.programEnded(UTF8ArrayToString(HEAPU8, name, length), status);
});
// clang-format on

namespace platform::web::page {

namespace {

int lengthOf(std::string_view text) { return static_cast<int>(text.size()); }

int colorOf(COLORREF color) { return static_cast<int>(color & 0x00FFFFFF); }

// A string that the page made with the program's malloc.
std::string takeString(char* made) {
  const std::unique_ptr<char, decltype(&std::free)> owned(made, &std::free);
  return made != nullptr ? std::string(made) : std::string();
}

}  // namespace

int addFont(std::string_view file, int pixelSize, const std::array<char16_t, 256>& chars,
            const std::array<std::int32_t, 256>& advances) {
  return yox_page_add_font(file.data(), lengthOf(file), pixelSize, chars.data(),
                           advances.data());
}

void removeFont(int font) { yox_page_remove_font(font); }

void fill(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
          COLORREF color) {
  yox_page_fill(x, y, width, height, colorOf(color));
}

void glyphs(int font, std::int32_t x, std::int32_t baseline,
            std::span<const std::uint8_t> bytes, COLORREF color) {
  yox_page_glyphs(font, x, baseline, bytes.data(), static_cast<int>(bytes.size()),
                  colorOf(color));
}

void line(const LineDraw& l) {
  yox_page_line(l.x1, l.y1, l.x2, l.y2, l.width, colorOf(l.color));
}

void present() { yox_page_present(); }

void showText(std::u16string_view text, std::span<const std::int32_t> lines,
              std::span<const std::int32_t> runs) {
  yox_page_show_text(text.data(), static_cast<int>(text.size()), lines.data(),
                     static_cast<int>(lines.size()), runs.data(),
                     static_cast<int>(runs.size()));
}

void openWindow(std::string_view title, COLORREF background, bool scrollBar) {
  yox_page_open_window(title.data(), lengthOf(title), colorOf(background),
                       scrollBar ? 1 : 0);
}

void closeWindow() { yox_page_close_window(); }

void setTitle(std::string_view title) {
  yox_page_set_title(title.data(), lengthOf(title));
}

void clearMenu() { yox_page_clear_menu(); }

int addMenuItem(int parent, std::string_view text, std::uint16_t command, bool popup) {
  return yox_page_add_menu_item(parent, text.data(), lengthOf(text), command,
                                popup ? 1 : 0);
}

bool setScrollBar(const ScrollBarState& state) {
  return yox_page_set_scroll_bar(state.minPos, state.maxPos, state.pos) != 0;
}

namespace {

std::int16_t extent(int pixels) {
  return static_cast<std::int16_t>(std::clamp(pixels, 0, 32767));
}

}  // namespace

ClientSize clientSize() {
  return ClientSize{extent(yox_page_client_width()), extent(yox_page_client_height())};
}

ClientSize screenSize() {
  return ClientSize{extent(yox_page_screen_width()), extent(yox_page_screen_height())};
}

Request request() {
  return Request{takeString(yox_page_document_name()), yox_page_trace_wanted() != 0};
}

void consoleLine(std::string_view line) {
  yox_page_console_line(line.data(), lengthOf(line));
}

void waitForInput() { yox_page_wait_for_input(); }

void wake() { yox_page_wake(); }

std::optional<std::string> chooseFile(std::string_view extensions) {
  char* chosen = yox_page_choose_file(extensions.data(), lengthOf(extensions));
  if (chosen == nullptr) return std::nullopt;
  return takeString(chosen);
}

void messageBox(std::string_view text, std::string_view caption, bool stopIcon) {
  yox_page_message_box(text.data(), lengthOf(text), caption.data(), lengthOf(caption),
                       stopIcon ? 1 : 0);
}

void programEnded(std::string_view programName, int status) {
  yox_page_program_ended(programName.data(), lengthOf(programName), status);
}

}  // namespace platform::web::page
