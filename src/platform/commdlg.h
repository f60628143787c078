// The open-file dialog.
#pragma once

#include "platform/types.h"

namespace win16 {

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  const char* lpstrFilter;
  char* lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  char* lpstrFile;
  DWORD nMaxFile;
  char* lpstrFileTitle;
  DWORD nMaxFileTitle;
  const char* lpstrInitialDir;
  const char* lpstrTitle;
  DWORD Flags;
  UINT nFileOffset;
  UINT nFileExtension;
  const char* lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  const char* lpTemplateName;
};

inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// Non-zero when the user chose a file: its full path stands NUL-terminated
// in lpstrFile. Zero on Cancel, and when the path does not fit nMaxFile.
BOOL GetOpenFileName(OPENFILENAME* ofn);

}  // namespace win16
