// The calls below take the place of emscripten's in-memory file system,
// whose set-up cost every start of the page several milliseconds and whose
// script was two thirds of the runtime's JavaScript. They are the system
// calls that the C library makes for open, fstat, fcntl, read, lseek and
// close; writing (to the console only) stays emscripten's.
#include "platform/web/page_files.h"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace platform::web {

namespace {

using Bytes = std::vector<std::uint8_t>;

struct OpenFile {
  // Shared, so that a file replaced while open reads on as it was.
  std::shared_ptr<const Bytes> bytes;
  std::uint64_t offset = 0;
  long statusFlags = O_RDONLY;
};

struct PageFiles {
  std::map<std::string, std::shared_ptr<const Bytes>, std::less<>> files;
  std::map<int, OpenFile> open;
};

PageFiles& pageFiles() {
  static PageFiles files;
  return files;
}

// Descriptors 0 to 2 are the standard streams.
constexpr int FIRST_FILE_DESCRIPTOR = 3;

OpenFile* openFileOf(long fd) {
  auto& open = pageFiles().open;
  const auto it = open.find(static_cast<int>(fd));
  return it == open.end() ? nullptr : &it->second;
}

void describe(const Bytes& bytes, struct stat* info) {
  std::memset(info, 0, sizeof *info);
  info->st_mode = S_IFREG | 0444;
  info->st_nlink = 1;
  info->st_size = static_cast<off_t>(bytes.size());
  info->st_blksize = 4096;
  info->st_blocks = static_cast<blkcnt_t>((bytes.size() + 511) / 512);
}

}  // namespace

bool addPageFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty() || path.back() == '/') return false;
  pageFiles().files[path] = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
  return true;
}

}  // namespace platform::web

// The C library's system calls (a negative errno on failure).
extern "C" {

long __syscall_open(long path, long flags, ...) {
  using platform::web::pageFiles;
  const char* name = reinterpret_cast<const char*>(path);
  if (name == nullptr) return -EFAULT;
  if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0)
    return -EACCES;
  auto& files = pageFiles();
  const auto it = files.files.find(std::string_view(name));
  if (it == files.files.end()) return -ENOENT;
  int fd = platform::web::FIRST_FILE_DESCRIPTOR;
  while (files.open.contains(fd)) ++fd;
  files.open.emplace(fd, platform::web::OpenFile{it->second, 0, flags & ~O_CLOEXEC});
  return fd;
}

long __syscall_fstat64(long fd, long buf) {
  const platform::web::OpenFile* file = platform::web::openFileOf(fd);
  if (file == nullptr) return -EBADF;
  platform::web::describe(*file->bytes, reinterpret_cast<struct stat*>(buf));
  return 0;
}

long __syscall_fstatat64(long dirfd, long path, long buf, long flags) {
  const char* name = reinterpret_cast<const char*>(path);
  if (name == nullptr) return -EFAULT;
  if (name[0] == '\0' && (flags & AT_EMPTY_PATH) != 0)
    return __syscall_fstat64(dirfd, buf);
  const auto& files = platform::web::pageFiles().files;
  const auto it = files.find(std::string_view(name));
  if (it == files.end()) return -ENOENT;
  platform::web::describe(*it->second, reinterpret_cast<struct stat*>(buf));
  return 0;
}

long __syscall_fcntl64(long fd, long cmd, ...) {
  platform::web::OpenFile* file = platform::web::openFileOf(fd);
  if (file == nullptr) return -EBADF;
  switch (cmd) {
    case F_GETFL:
      return file->statusFlags;
    case F_SETFL: {
      va_list args;
      va_start(args, cmd);
      const int flags = va_arg(args, int);
      va_end(args);
      // Only the flags that may change; the access mode stays.
      file->statusFlags = (file->statusFlags & O_ACCMODE) | (flags & O_NONBLOCK);
      return 0;
    }
    case F_GETFD:
    case F_SETFD:
      return 0;
    default:
      return -EINVAL;
  }
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs,
                              size_t iovsLength, __wasi_size_t* read) {
  platform::web::OpenFile* file = platform::web::openFileOf(static_cast<long>(fd));
  if (file == nullptr) return __WASI_ERRNO_BADF;
  std::size_t done = 0;
  for (std::size_t i = 0; i < iovsLength; ++i) {
    // A file may be read from past its end (after a seek there): nothing is.
    const std::uint64_t size = file->bytes->size();
    if (file->offset >= size) break;
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(iovs[i].buf_len, size - file->offset));
    std::memcpy(iovs[i].buf, file->bytes->data() + file->offset, n);
    file->offset += n;
    done += n;
    if (n < iovs[i].buf_len) break;
  }
  *read = static_cast<__wasi_size_t>(done);
  return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset,
                              __wasi_whence_t whence, __wasi_filesize_t* position) {
  platform::web::OpenFile* file = platform::web::openFileOf(static_cast<long>(fd));
  if (file == nullptr) return __WASI_ERRNO_BADF;
  std::int64_t base = 0;
  switch (whence) {
    case __WASI_WHENCE_SET:
      break;
    case __WASI_WHENCE_CUR:
      base = static_cast<std::int64_t>(file->offset);
      break;
    case __WASI_WHENCE_END:
      base = static_cast<std::int64_t>(file->bytes->size());
      break;
    default:
      return __WASI_ERRNO_INVAL;
  }
  // Files are at most a few tens of kilobytes: the sum cannot overflow for
  // any offset that leaves it at or above 0.
  if (offset < -base) return __WASI_ERRNO_INVAL;
  file->offset = static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(offset);
  *position = file->offset;
  return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
  auto& open = platform::web::pageFiles().open;
  if (open.erase(static_cast<int>(fd)) == 0) return __WASI_ERRNO_BADF;
  return __WASI_ERRNO_SUCCESS;
}

// The page hands a file in: `path` and `bytes` were made with the program's
// malloc and are the program's to free; 1 when the file is there.
EMSCRIPTEN_KEEPALIVE int yox_input_file(char* path, std::uint8_t* bytes, int length) {
  const std::unique_ptr<char, decltype(&std::free)> ownedPath(path, &std::free);
  const std::unique_ptr<std::uint8_t, decltype(&std::free)> ownedBytes(bytes, &std::free);
  if (path == nullptr || length < 0 || (length > 0 && bytes == nullptr)) return 0;
  return platform::web::addPageFile(
             path, std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)))
             ? 1
             : 0;
}

}  // extern "C"
