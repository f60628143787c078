#include "app/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace yox::app {

namespace {

// Bytes gathered before they go to the descriptor in one write.
constexpr std::size_t BUFFER_BYTES = 64 * 1024;

// Temporaries that a signal handler must remove. The handler reads only
// these fixed slots: a path is complete before its slot is armed, and the
// slot is disarmed before the path changes.
constexpr int PENDING_SLOTS = 4;
struct PendingTemporary {
  volatile std::sig_atomic_t armed = 0;
  char path[PATH_MAX] = {};
};
std::array<PendingTemporary, PENDING_SLOTS> pending;
std::array<bool, PENDING_SLOTS> slotTaken{};

// Signals that end the program and have to take its temporaries with them.
// SIGPIPE is among them: a reader of one output that goes away ends the
// program while another output may still be a temporary.
constexpr std::array<int, 4> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeTemporariesAndEnd(int signalNumber) {
  for (PendingTemporary& slot : pending) {
    if (slot.armed) ::unlink(slot.path);
  }
  // The handler was installed for one delivery only: the signal raised
  // again now takes its default action and ends the program as it would
  // have without us.
  ::raise(signalNumber);
}

void installHandlersOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signalNumber : ENDING_SIGNALS) {
    struct sigaction previous {};
    if (::sigaction(signalNumber, nullptr, &previous) != 0) continue;
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signalNumber, &action, nullptr);
  }
  // A file grown past the caller's size limit is a write that fails with
  // EFBIG, reported like any other, rather than a signal that ends the
  // program with the temporary left behind.
  ::signal(SIGXFSZ, SIG_IGN);
}

// Keeps the ending signals away while a slot changes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : ENDING_SIGNALS) sigaddset(&held, signalNumber);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

int takeSlot() {
  for (int i = 0; i < PENDING_SLOTS; ++i) {
    if (!slotTaken[static_cast<std::size_t>(i)]) {
      slotTaken[static_cast<std::size_t>(i)] = true;
      return i;
    }
  }
  return -1;
}

void releaseSlot(int slot) {
  if (slot < 0) return;
  pending[static_cast<std::size_t>(slot)].armed = 0;
  slotTaken[static_cast<std::size_t>(slot)] = false;
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.XXXXXX" beside the target, or a short name where that would be
// longer than a directory entry may be.
std::string temporaryPrefix(const std::string& target) {
  const std::string base = baseNameOf(target);
  const std::string name = base.size() + 8 <= NAME_MAX ? "." + base + "." : ".yoxout.";
  return directoryOf(target) + "/" + name;
}

// Six characters that make a new name, from the system's random source.
std::string randomSuffix() {
  static constexpr char LETTERS[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<unsigned char, 6> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    // Never expected; the name then only has to differ from the last one.
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<unsigned char>(seed >> (4 * i));
    }
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += LETTERS[b % (sizeof LETTERS - 1)];
  return suffix;
}

// Names of the system's own files that stand for descriptors and devices
// (/dev/stdout, /dev/fd/3, /proc/self/fd/1): written in place even where
// they lead to a regular file, which belongs to whoever opened it.
bool isSystemName(const std::string& path) {
  return path.starts_with("/dev/") || path.starts_with("/proc/");
}

bool fileIdentity(const std::string& path, struct stat& st) {
  if (path == OUTPUT_STANDARD) return ::fstat(STDOUT_FILENO, &st) == 0;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool isSameFile(const std::string& output, const std::string& input) {
  struct stat out {};
  struct stat in {};
  if (!fileIdentity(output, out) || ::stat(input.c_str(), &in) != 0) return false;
  return out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

bool OutputFile::open(const std::string& path) {
  abandon();
  path_ = path;
  error_ = 0;
  buffer_.clear();
  buffer_.reserve(BUFFER_BYTES);

  if (path == OUTPUT_STANDARD) {
    fd_ = STDOUT_FILENO;
    ownsDescriptor_ = false;
    target_ = Target::Direct;
    return true;
  }

  struct stat st {};
  mode_t keptMode = 0;
  bool exists = false;
  if (::stat(path.c_str(), &st) == 0) {
    exists = true;
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode) || isSystemName(path)) {
      // A device, a FIFO, a socket or a descriptor's name: written in place,
      // never replaced.
      fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) return fail(errno);
      ownsDescriptor_ = true;
      target_ = Target::Direct;
      return true;
    }
    // Only a file that could be written in place may be replaced: the name
    // of a file that the caller may not change stays as it is.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);
    keptMode = st.st_mode & 0777;
  } else if (errno != ENOENT) {
    return fail(errno);
  }

  // A link to a file is followed: the file behind it gets the new bytes and
  // the link stays a link.
  finalPath_ = path;
  if (exists) {
    std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return fail(errno);
    finalPath_ = resolved.get();
  }

  installHandlersOnce();
  const std::string prefix = temporaryPrefix(finalPath_);
  if (prefix.size() + 6 >= PATH_MAX) return fail(ENAMETOOLONG);
  const int slot = takeSlot();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + randomSuffix();
    SignalsHeld held;
    // Created with the mode that a new file gets under the umask.
    const int fd = ::open(candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      const int error = errno;
      releaseSlot(slot);
      return fail(error);
    }
    if (slot >= 0) {
      PendingTemporary& record = pending[static_cast<std::size_t>(slot)];
      std::memcpy(record.path, candidate.c_str(), candidate.size() + 1);
      record.armed = 1;
    }
    fd_ = fd;
    ownsDescriptor_ = true;
    temporaryPath_ = candidate;
    pendingSlot_ = slot;
    target_ = Target::Replaced;
    // The file it replaces keeps its permissions.
    if (exists && ::fchmod(fd_, keptMode) != 0) {
      fail(errno);
      abandon();
      return false;
    }
    return true;
  }
  releaseSlot(slot);
  return fail(EEXIST);
}

bool OutputFile::write(const void* bytes, std::size_t count) {
  if (target_ == Target::None) return fail(EBADF);
  if (error_ != 0) return false;
  const auto* from = static_cast<const unsigned char*>(bytes);
  if (buffer_.size() + count > BUFFER_BYTES && !flushBuffer()) return false;
  if (count >= BUFFER_BYTES) return writeAll(from, count);
  buffer_.insert(buffer_.end(), from, from + count);
  return true;
}

bool OutputFile::writeAll(const unsigned char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t written = ::write(fd_, bytes + done, count - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool OutputFile::flushBuffer() {
  const bool written = writeAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return written;
}

void OutputFile::closeDescriptor() {
  if (fd_ >= 0 && ownsDescriptor_) ::close(fd_);
  fd_ = -1;
  ownsDescriptor_ = false;
}

bool OutputFile::finish() {
  if (target_ == Target::None) return fail(EBADF);
  if (stage_ == Stage::Finished) return true;
  if (error_ != 0 || !flushBuffer()) {
    abandon();
    return false;
  }
  // The bytes are on the disk before the name points at them. Standard
  // output stays open for the rest of the program; a device or FIFO of our
  // own is closed, and its close can fail too.
  if (target_ == Target::Replaced && ::fsync(fd_) != 0) fail(errno);
  if (ownsDescriptor_ && ::close(fd_) != 0) fail(errno);
  fd_ = -1;
  ownsDescriptor_ = false;
  if (error_ != 0) {
    abandon();
    return false;
  }
  stage_ = Stage::Finished;
  return true;
}

bool OutputFile::commit() {
  if (!finish()) return false;
  if (target_ == Target::Replaced) {
    if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
      fail(errno);
      abandon();
      return false;
    }
    SignalsHeld held;
    releaseSlot(pendingSlot_);
  }
  pendingSlot_ = -1;
  temporaryPath_.clear();
  target_ = Target::None;
  stage_ = Stage::Writing;
  return true;
}

void OutputFile::abandon() {
  closeDescriptor();
  if (target_ == Target::Replaced) {
    SignalsHeld held;
    ::unlink(temporaryPath_.c_str());
    releaseSlot(pendingSlot_);
  }
  pendingSlot_ = -1;
  temporaryPath_.clear();
  buffer_.clear();
  target_ = Target::None;
  stage_ = Stage::Writing;
}

std::string OutputFile::failureText() const {
  const std::string name = path_ == OUTPUT_STANDARD ? "standard output" : path_;
  return name + ": " + std::strerror(error_ != 0 ? error_ : EIO);
}

}  // namespace yox::app
