// Windows, classes, menus, the message queue, scroll bars, painting, system
// colours, cursors and message boxes.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

namespace win16 {

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                             WS_THICKFRAME | WS_MINIMIZEBOX |
                                             WS_MAXIMIZEBOX;

// Menu item kinds.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_POPUP = 0x0010;

// Message box styles and results.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr INT IDOK = 1;

// System colour indexes.
inline constexpr INT COLOR_WINDOW = 5;
inline constexpr INT COLOR_WINDOWTEXT = 8;

// Standard cursors.
inline constexpr UINT IDC_ARROW = 32512;

// Classes.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* className, HINSTANCE instance);
HICON LoadIcon(HINSTANCE instance, UINT resourceId);
HCURSOR LoadCursor(HINSTANCE instance, UINT resourceId);
HCURSOR SetCursor(HCURSOR cursor);

// Windows. Position and size are outer measures; the client area is what
// remains inside the host's frame, menu bar and scroll bar.
HWND CreateWindow(const char* className, const char* windowName, DWORD style, INT x,
                  INT y, INT width, INT height, HWND parent, HMENU menu,
                  HINSTANCE instance, void* createParam);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
void SetWindowText(HWND hwnd, const char* text);
void GetClientRect(HWND hwnd, RECT* rect);
HWND GetDesktopWindow();

// Menus.
HMENU CreateMenu();
HMENU CreatePopupMenu();
// For MF_POPUP the item's identifier is the pop-up menu's handle value.
BOOL AppendMenu(HMENU menu, UINT flags, UINT idNewItem, const char* text);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DestroyMenu(HMENU menu);

// Messages.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Scroll bars.
INT SetScrollPos(HWND hwnd, INT bar, INT pos, BOOL redraw);
INT GetScrollPos(HWND hwnd, INT bar);
void SetScrollRange(HWND hwnd, INT bar, INT minPos, INT maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, INT bar, INT* minPos, INT* maxPos);

// Painting.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Sends WM_PAINT at once when the window has an invalid region.
void UpdateWindow(HWND hwnd);
HDC GetDC(HWND hwnd);
INT ReleaseDC(HWND hwnd, HDC hdc);

COLORREF GetSysColor(INT index);

INT MessageBox(HWND owner, const char* text, const char* caption, UINT style);

}  // namespace win16
