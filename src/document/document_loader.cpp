#include "document/document_loader.h"

#include <cstring>

#include "document/document_file.h"
#include "document/document_view.h"
#include "platform/commdlg.h"
#include "platform/core.h"
#include "platform/kernel.h"
#include "support/runtime_error.h"

namespace yox {

using namespace win16;

namespace {

constexpr DWORD DIALOG_RECORD_SIZE = 72;
constexpr std::size_t DIALOG_PATH_BYTES = 254;
// One filter whose description and pattern are both the mask.
constexpr char DIALOG_FILTER[] = "*.yox\0*.yox\0";
static_assert(sizeof(DIALOG_FILTER) == 13, "the filter list ends with two NULs");

}  // namespace

void askDocumentName() {
  documentName.clear();
  char path[DIALOG_PATH_BYTES] = {};

  OPENFILENAME ofn{};
  ofn.lStructSize = DIALOG_RECORD_SIZE;
  ofn.hwndOwner = mainWindow;
  ofn.hInstance = HINSTANCE{};
  ofn.lpstrFilter = DIALOG_FILTER;
  ofn.lpstrCustomFilter = nullptr;
  ofn.nMaxCustFilter = 0;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = DIALOG_PATH_BYTES;
  ofn.lpstrFileTitle = nullptr;
  ofn.nMaxFileTitle = 0;
  ofn.lpstrInitialDir = "";
  ofn.lpstrTitle = "Open...";
  ofn.Flags = 0;
  ofn.lpstrDefExt = nullptr;
  ofn.lCustData = 0;
  ofn.lpfnHook = nullptr;
  ofn.lpTemplateName = nullptr;

  if (GetOpenFileName(&ofn) != 0) {
    documentName.assign(path, strnlen(path, sizeof path));
  }
}

void loadDocument() {
  if (documentName.empty()) return;

  // From here until the new block is published there is no document, so a
  // paint meanwhile never sees a freed or half-filled block.
  releaseDocument();
  openDocumentFile(documentName);
  const std::int32_t length = measureDocumentFile();
  // A file too long for the format is that, whatever its length: the check
  // comes before the block is asked for, so a huge file never becomes an
  // allocation of its size or an out-of-memory error.
  if (static_cast<std::uint32_t>(length) > DOCUMENT_MAX_BYTES) {
    raiseFatalError(ERROR_FILE_TOO_LARGE);
  }

  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length));
  if (!block) raiseFatalError(ERROR_OUT_OF_MEMORY);
  auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
  readDocumentFile(bytes, static_cast<std::uint32_t>(length));
  closeDocumentFile();
  GlobalUnlock(block);
  bytes = nullptr;

  documentBuffer = DocumentBuffer{block, length};
  initDocumentView(mainWindow, documentBuffer.handle, documentBuffer.length);
  platform::setDocumentName(mainWindow, documentName);
}

void releaseDocument() {
  if (documentBuffer.handle) GlobalFree(documentBuffer.handle);
  documentBuffer = DocumentBuffer{};
}
}  // namespace yox
