// Movable global memory, processor flags and the DOS file services.
#pragma once

#include "platform/types.h"

namespace win16 {

inline constexpr UINT GMEM_MOVEABLE = 0x0002;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // 0 on success
DWORD GlobalSize(HGLOBAL block);

inline constexpr DWORD WF_PMODE = 0x0001;
inline constexpr DWORD WF_CPU286 = 0x0002;
inline constexpr DWORD WF_CPU386 = 0x0004;
DWORD GetWinFlags();

// The registers of a DOS call. `ds_dx` is the far pointer DS:DX (a name, or a
// buffer). `carry` is the carry flag on return: set on failure, with the DOS
// error code in AX.
struct DOSREGS {
  WORD ax = 0;
  WORD bx = 0;
  WORD cx = 0;
  WORD dx = 0;
  void* ds_dx = nullptr;
  bool carry = false;
};

// The services supplied:
//   AH=3Dh open (AL access, DS:DX name) -> AX file handle; read-only access
//          only, and anything that is not a regular file fails as an open;
//   AH=3Eh close (BX handle);
//   AH=3Fh read (BX handle, CX count, DS:DX buffer) -> AX bytes read;
//   AH=42h move file pointer (BX handle, AL origin 0/1/2, CX:DX offset)
//          -> DX:AX new position;
//   AH=4Ch end the process with the exit status in AL; does not return.
void DOS3Call(DOSREGS& regs);

}  // namespace win16
