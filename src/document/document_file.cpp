#include "document/document_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "document/document_loader.h"
#include "document/document_state.h"
#include "platform/kernel.h"
#include "support/runtime_error.h"

namespace yox {

using namespace win16;
namespace {

constexpr WORD DOS_OPEN_FOR_READING = 0x3D00;
constexpr WORD DOS_CLOSE = 0x3E00;
constexpr WORD DOS_READ = 0x3F00;
constexpr WORD DOS_SEEK_FROM_START = 0x4200;
constexpr WORD DOS_SEEK_TO_END = 0x4202;

HGLOBAL& readBuffer = documentState.readBuffer;
DocumentFile& file = documentState.file;

}  // namespace

void openDocumentFile(const std::string& name) {
  if (!readBuffer) {
    readBuffer = GlobalAlloc(GMEM_MOVEABLE, DOCUMENT_READ_CHUNK);
    if (!readBuffer) raiseFatalError(ERROR_OUT_OF_MEMORY);
  }
  if (name.size() > DOCUMENT_NAME_MAX) raiseFatalError(ERROR_FILE_NOT_OPENED);
  std::array<char, DOCUMENT_NAME_MAX + 1> terminated{};
  std::copy(name.begin(), name.end(), terminated.begin());

  DOSREGS regs;
  regs.ax = DOS_OPEN_FOR_READING;
  regs.ds_dx = terminated.data();
  DOS3Call(regs);
  if (regs.carry) raiseFatalError(ERROR_FILE_NOT_OPENED);
  file = DocumentFile{true, regs.ax, 0, 0};
}

std::int32_t measureDocumentFile() {
  DOSREGS toEnd;
  toEnd.ax = DOS_SEEK_TO_END;
  toEnd.bx = file.handle;
  DOS3Call(toEnd);
  // A failed move leaves an error code in AX, which is no size.
  const DWORD size = toEnd.carry ? 0 : MAKELONG(toEnd.ax, toEnd.dx);

  DOSREGS toStart;
  toStart.ax = DOS_SEEK_FROM_START;
  toStart.bx = file.handle;
  DOS3Call(toStart);
  return static_cast<std::int32_t>(size);
}

void readDocumentFile(std::uint8_t* destination, std::uint32_t count) {
  if (count > DOCUMENT_MAX_BYTES) raiseFatalError(ERROR_FILE_TOO_LARGE);
  auto* buffer = static_cast<std::uint8_t*>(GlobalLock(readBuffer));
  std::uint32_t done = 0;
  for (;;) {
    const std::uint32_t take = std::min<std::uint32_t>(file.held, count - done);
    if (take > 0) {
      std::memcpy(destination + done, buffer + file.offset, take);
      file.offset = static_cast<std::uint16_t>(file.offset + take);
      file.held = static_cast<std::uint16_t>(file.held - take);
      done += take;
    }
    if (done == count) break;

    DOSREGS regs;
    regs.ax = DOS_READ;
    regs.bx = file.handle;
    regs.cx = DOCUMENT_READ_CHUNK;
    regs.ds_dx = buffer;
    DOS3Call(regs);
    if (regs.carry) raiseFatalError(ERROR_FILE_READ);
    if (regs.ax == 0) {
      // The file shrank after it was measured: what never arrived is zeros.
      std::memset(destination + done, 0, count - done);
      break;
    }
    file.offset = 0;
    file.held = std::min<std::uint16_t>(regs.ax, DOCUMENT_READ_CHUNK);
  }
  GlobalUnlock(readBuffer);
}

void closeDocumentFile() {
  if (!file.open) return;
  DOSREGS regs;
  regs.ax = DOS_CLOSE;
  regs.bx = file.handle;
  DOS3Call(regs);
  file = DocumentFile{};
}
}  // namespace yox
