// Reading one document file whole into one movable memory block.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace yox {

using namespace win16;

struct DocumentBuffer {
  HGLOBAL handle;       // 0 when there is no document
  std::int32_t length;  // 0 to 65,535
};
extern DocumentBuffer documentBuffer;
extern std::string documentName;

void askDocumentName();
void loadDocument();
void releaseDocument();
// Closes the document file if a failed load left it open (for endProgram).
void closeDocumentFile();

}  // namespace yox
