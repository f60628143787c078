// The DOS file services on POSIX files, and the end of the process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/drawing_trace.h"
#include "platform/kernel.h"

namespace platform::detail {

void closeAllFiles() {
  for (const auto& [handle, fd] : state().files) ::close(fd);
  state().files.clear();
}

}  // namespace platform::detail

namespace win16 {

namespace {

// DOS error codes.
constexpr WORD DOS_ERROR_INVALID_FUNCTION = 1;
constexpr WORD DOS_ERROR_FILE_NOT_FOUND = 2;
constexpr WORD DOS_ERROR_PATH_NOT_FOUND = 3;
constexpr WORD DOS_ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr WORD DOS_ERROR_ACCESS_DENIED = 5;
constexpr WORD DOS_ERROR_INVALID_HANDLE = 6;

// DOS hands out 0..4 to the standard devices; files start at 5.
constexpr WORD DOS_FIRST_FILE_HANDLE = 5;
constexpr WORD DOS_LAST_FILE_HANDLE = 254;

void fail(DOSREGS& regs, WORD code) {
  regs.ax = code;
  regs.carry = true;
}

WORD errorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return DOS_ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DOS_ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return DOS_ERROR_TOO_MANY_OPEN_FILES;
    default:
      return DOS_ERROR_ACCESS_DENIED;
  }
}

int descriptorOf(WORD handle) {
  auto& files = platform::detail::state().files;
  auto it = files.find(handle);
  return it == files.end() ? -1 : it->second;
}

// Read access only, and only regular files: opening without blocking means
// that a FIFO with no writer or a device cannot hold the viewer up, and
// once the file has proved regular, reads block as usual.
void openFile(DOSREGS& regs) {
  const int access = regs.ax & 0x07;
  const char* name = static_cast<const char*>(regs.ds_dx);
  if (access != 0) return fail(regs, DOS_ERROR_ACCESS_DENIED);
  if (name == nullptr || name[0] == '\0') return fail(regs, DOS_ERROR_FILE_NOT_FOUND);
  auto& files = platform::detail::state().files;
  WORD handle = DOS_FIRST_FILE_HANDLE;
  while (handle <= DOS_LAST_FILE_HANDLE && files.contains(handle)) ++handle;
  if (handle > DOS_LAST_FILE_HANDLE) return fail(regs, DOS_ERROR_TOO_MANY_OPEN_FILES);

  int fd = -1;
  do {
    fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(regs, errorFromErrno(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(regs, DOS_ERROR_ACCESS_DENIED);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return fail(regs, DOS_ERROR_ACCESS_DENIED);
  }
  files.emplace(handle, fd);
  regs.ax = handle;
  regs.carry = false;
}

void closeFile(DOSREGS& regs) {
  auto& files = platform::detail::state().files;
  auto it = files.find(regs.bx);
  if (it == files.end()) return fail(regs, DOS_ERROR_INVALID_HANDLE);
  ::close(it->second);
  files.erase(it);
  regs.carry = false;
}

// Reads until the count is reached or the file ends, so that fewer bytes
// mean the end of the file.
void readFile(DOSREGS& regs) {
  const int fd = descriptorOf(regs.bx);
  if (fd < 0) return fail(regs, DOS_ERROR_INVALID_HANDLE);
  if (platform::detail::state().failReads) return fail(regs, DOS_ERROR_ACCESS_DENIED);
  if (regs.cx > 0 && regs.ds_dx == nullptr) return fail(regs, DOS_ERROR_ACCESS_DENIED);
  auto* buffer = static_cast<std::uint8_t*>(regs.ds_dx);
  std::size_t done = 0;
  while (done < regs.cx) {
    const ssize_t got = ::read(fd, buffer + done, regs.cx - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(regs, DOS_ERROR_ACCESS_DENIED);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  regs.ax = static_cast<WORD>(done);
  regs.carry = false;
}

// The offset in CX:DX is signed. A position beyond 2 GiB - 1 is reported as
// 2 GiB - 1: a caller measuring a huge file then sees it as too large,
// never as a small one.
void seekFile(DOSREGS& regs) {
  const int fd = descriptorOf(regs.bx);
  if (fd < 0) return fail(regs, DOS_ERROR_INVALID_HANDLE);
  int whence = 0;
  switch (regs.ax & 0xFF) {
    case 0:
      whence = SEEK_SET;
      break;
    case 1:
      whence = SEEK_CUR;
      break;
    case 2:
      whence = SEEK_END;
      break;
    default:
      return fail(regs, DOS_ERROR_INVALID_FUNCTION);
  }
  const auto offset = static_cast<std::int32_t>(MAKELONG(regs.dx, regs.cx));
  const off_t position = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (position < 0) return fail(regs, DOS_ERROR_INVALID_FUNCTION);
  const auto reported = static_cast<DWORD>(
      std::min<off_t>(position, std::numeric_limits<std::int32_t>::max()));
  regs.dx = HIWORD(reported);
  regs.ax = LOWORD(reported);
  regs.carry = false;
  if (whence == SEEK_SET && position == 0) {
    // A copy runs, so that a hook may remove or replace itself.
    const std::function<void(WORD)> hook = platform::detail::state().rewindHook;
    if (hook) hook(regs.bx);
  }
}

[[noreturn]] void endProcess(int status) {
  platform::detail::flushTrace();
  const std::function<void(int)> handler = platform::detail::state().exitHandler;
  if (handler) {
    handler(status);
    std::abort();  // the handler must not return
  }
  if (platform::hasHost()) platform::host().exitProcess(status);
  std::exit(status);
}

}  // namespace

void DOS3Call(DOSREGS& regs) {
  switch (regs.ax >> 8) {
    case 0x3D:
      return openFile(regs);
    case 0x3E:
      return closeFile(regs);
    case 0x3F:
      return readFile(regs);
    case 0x42:
      return seekFile(regs);
    case 0x4C:
      endProcess(regs.ax & 0xFF);
    default:
      return fail(regs, DOS_ERROR_INVALID_FUNCTION);
  }
}

}  // namespace win16
