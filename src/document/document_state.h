// Everything the document room keeps from call to call, in one record, so
// that a fresh record is a fresh process; and the program-wide names of the
// parts that other rooms read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace yox {

// The whole document file, byte for byte, in one movable memory block.
struct DocumentBuffer {
  win16::HGLOBAL handle;  // 0 when there is no document
  std::int32_t length;    // 0 to 65,535
};

// The document file while a load reads it. Bytes read into the buffer and
// not yet copied stay there for the next copy, so the file is read strictly
// in order.
struct DocumentFile {
  bool open = false;
  win16::WORD handle = 0;
  std::uint16_t held = 0;
  std::uint16_t offset = 0;
};

struct DocumentState {
  // The one main window. The shell makes it; it lives here because the
  // load's dialog and the view's scroll bar, the lowest users, need it.
  win16::HWND mainWindow{};
  DocumentBuffer documentBuffer{};
  std::string documentName;
  // Obtained at the first load and kept; locked only while a read uses it.
  win16::HGLOBAL readBuffer{};
  DocumentFile file{};
};
extern DocumentState documentState;

// The names the program knows them by.
inline win16::HWND& mainWindow = documentState.mainWindow;
inline DocumentBuffer& documentBuffer = documentState.documentBuffer;
inline std::string& documentName = documentState.documentName;

}  // namespace yox
