// The state of the portable core, shared by the sources of the platform
// layer and by no one else: windows and classes, the posted-message queue,
// device contexts, GDI objects, menus, memory blocks and open DOS files.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/kernel.h"
#include "platform/trace_sink.h"
#include "platform/user.h"

namespace platform::detail {

using win16::COLORREF;
using win16::DWORD;
using win16::HWND;
using win16::INT;
using win16::LOGFONT;
using win16::MSG;
using win16::RECT;
using win16::UINT;
using win16::WORD;
using win16::WPARAM;

struct WindowClass {
  std::string name;
  UINT style = 0;
  win16::WNDPROC proc = nullptr;
  win16::HINSTANCE instance;
  win16::HICON icon;
  win16::HCURSOR cursor;
  WORD background = 0;  // a brush handle, or a system colour index + 1
};

// An invalid region is kept as its bounding rectangle: the callers
// invalidate the whole client area, so nothing finer is ever needed.
struct UpdateRegion {
  std::optional<RECT> rect;
  bool erase = false;
};

struct Window {
  WORD handle = 0;
  std::uint64_t sequence = 0;  // creation order
  std::string className;
  UINT classStyle = 0;
  win16::WNDPROC proc = nullptr;
  WORD background = 0;
  DWORD style = 0;
  INT x = 0, y = 0, width = 0, height = 0;
  HostWindow host;
  std::string title;
  ScrollBarState vscroll;
  UpdateRegion update;
  std::optional<RECT> erasing;  // the part being painted while BeginPaint erases
  WORD menu = 0;
  WORD ownDc = 0;
  ClientSize lastClient;
  bool destroying = false;
};

enum class DcKind : std::uint8_t { Own, Common, Paint };

struct DeviceContext {
  WORD handle = 0;
  DcKind kind = DcKind::Common;
  WORD window = 0;  // 0: a context that draws nowhere (the desktop)
  INT x = 0, y = 0;
  COLORREF textColor = 0x00000000;
  COLORREF backColor = 0x00FFFFFF;
  INT bkMode = win16::OPAQUE;
  INT mapMode = win16::MM_TEXT;
  UINT textAlign = win16::TA_NOUPDATECP;
  WORD font = 0, pen = 0, brush = 0;
};

enum class ObjectKind : std::uint8_t { Font, Pen, Brush };

struct GdiObject {
  ObjectKind kind = ObjectKind::Brush;
  bool stock = false;
  bool isNull = false;  // NULL_PEN, NULL_BRUSH: draw nothing
  LOGFONT logFont{};
  HostFont hostFont;  // made when first needed for a stock font
  INT penStyle = win16::PS_SOLID;
  INT penWidth = 1;
  COLORREF color = 0;
};

struct MenuItem {
  UINT flags = 0;
  WORD id = 0;  // the command, or the pop-up menu's handle value
  std::string text;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

struct GlobalBlock {
  std::unique_ptr<std::uint8_t[]> bytes;
  DWORD size = 0;
  int locks = 0;
};

struct State {
  std::unique_ptr<Host> host;

  std::map<std::string, WindowClass> classes;  // keyed by the folded name
  std::map<WORD, Window> windows;
  std::uint64_t nextSequence = 1;
  std::deque<MSG> posted;

  std::map<WORD, DeviceContext> dcs;
  std::map<WORD, GdiObject> objects;
  std::map<WORD, Menu> menus;
  std::map<WORD, GlobalBlock> blocks;
  std::uint64_t blockBytes = 0;
  std::map<WORD, int> files;  // DOS handle -> descriptor

  WORD nextWindow = 0, nextDc = 0, nextObject = 0, nextMenu = 0, nextBlock = 0;
  WORD currentCursor = 0;

  TraceSink* trace = nullptr;
  // The sink of a trace into a stream (setTrace), which the core made.
  std::unique_ptr<TraceSink> streamTrace;

  // Faults and answers that tests set through their own target; a real
  // program never changes these from their first values.
  int allocFailSkip = 0;
  int allocFailCount = 0;
  bool failReads = false;
  DWORD winFlags = win16::WF_PMODE | win16::WF_CPU386;
  // Runs instead of the end of the process; it must not return.
  std::function<void(int)> exitHandler;
  // Runs with the DOS handle right after a file pointer moved to the very
  // start of its file, between measuring a file and reading it.
  std::function<void(WORD)> rewindHook;
  // The last context and object looked up: a paint asks for the same ones
  // thousands of times. Cleared whenever an entry of their maps goes.
  WORD lastDc = 0;
  DeviceContext* lastDcEntry = nullptr;
  WORD lastObject = 0;
  GdiObject* lastObjectEntry = nullptr;
};

// One instance for the whole process; inline, so that the many lookups of a
// paint do not each pay a call.
inline State& state() {
  static State instance;
  return instance;
}

// Drops every object that belongs to the installed host (windows, device
// contexts, fonts, menus, the queue) without telling the host.
void forgetHostState();

// Handle values: a fresh non-zero value at or above `floor` that `taken`
// does not hold, so that a stale handle is not soon reused.
template <typename Map>
WORD allocateHandle(WORD& counter, WORD floor, const Map& taken) {
  for (std::uint32_t tries = 0; tries < 0x10000u; ++tries) {
    counter =
        static_cast<WORD>(counter < floor || counter == 0xFFFF ? floor : counter + 1);
    if (!taken.contains(counter)) return counter;
  }
  return 0;
}

Window* findWindow(HWND hwnd);
DeviceContext* findDc(win16::HDC hdc);
GdiObject* findObject(win16::HGDIOBJ object);
const WindowClass* findClass(const std::string& name);
std::string foldClassName(const char* name);

// The value of the desktop window's handle.
inline constexpr WORD HANDLE_DESKTOP_WINDOW = 0x0008;
// Stock objects use fixed handles above the system-colour values 1..31.
inline constexpr WORD HANDLE_FIRST_STOCK_OBJECT = 0x0040;
inline constexpr WORD HANDLE_FIRST_OBJECT = 0x0100;

// Makes the host font of a font object if it has none yet (stock fonts).
HostFont hostFontOf(GdiObject& font);
// Destroys a window's own device context, leaving its objects alive.
void destroyDc(WORD handle);
WORD createDc(DcKind kind, WORD window);
void destroyMenuTree(WORD menu);
void sendMenuToHost(const Window& window);
RECT clientRectOf(const Window& window);
// The colour a class background paints with; none for a null or unknown
// brush. Values 1..31 name a system colour + 1.
std::optional<COLORREF> backgroundColor(WORD background);
void closeAllFiles();

}  // namespace platform::detail
