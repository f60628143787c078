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

#include "app/quoted_name.h"

namespace yox::app {

namespace {

// Bytes gathered before they go to the descriptor in one write.
constexpr std::size_t BUFFER_BYTES = 64 * 1024;

// Outputs that a signal handler must take back: temporaries to remove, and
// files written in place to empty again (by their descriptor, whatever
// happens to their name meanwhile). The handler reads only these fixed
// slots: a slot is complete before it is armed, and disarmed before it
// changes.
constexpr int PENDING_SLOTS = 4;
struct PendingOutput {
  volatile std::sig_atomic_t armed = 0;
  volatile std::sig_atomic_t inPlace = -1;  // the descriptor of a file written in place
  char path[PATH_MAX] = {};
};
std::array<PendingOutput, PENDING_SLOTS> pending;
std::array<bool, PENDING_SLOTS> slotTaken{};

// Signals that end the program and have to take its outputs back with them.
// SIGPIPE is among them: a reader of one output that goes away ends the
// program while another output may still be a temporary.
constexpr std::array<int, 4> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void takeOutputsBackAndEnd(int signalNumber) {
  for (PendingOutput& slot : pending) {
    if (!slot.armed) continue;
    if (slot.inPlace < 0) {
      ::unlink(slot.path);
    } else if (::ftruncate(slot.inPlace, 0) != 0) {
      // Nothing more can be done about it here.
    }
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
    action.sa_handler = takeOutputsBackAndEnd;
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
  PendingOutput& record = pending[static_cast<std::size_t>(slot)];
  record.armed = 0;
  record.inPlace = -1;
  slotTaken[static_cast<std::size_t>(slot)] = false;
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

}  // namespace

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::fail(int error, std::string reason) {
  if (error_ == 0) {
    error_ = error != 0 ? error : EIO;
    reason_ = std::move(reason);
  }
  return false;
}

bool OutputFile::open(const std::string& path) {
  abandon();
  path_ = path;
  error_ = 0;
  reason_.clear();
  buffer_.clear();
  buffer_.reserve(BUFFER_BYTES);

  const OutputPlan plan = planOutput(path);
  switch (plan.route) {
    case OutputRoute::Refused:
      return fail(plan.error, plan.reason);
    case OutputRoute::Standard:
      fd_ = STDOUT_FILENO;
      ownsDescriptor_ = false;
      target_ = Target::Direct;
      return true;
    case OutputRoute::Direct:
      fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) return fail(errno);
      ownsDescriptor_ = true;
      target_ = Target::Direct;
      return true;
    case OutputRoute::InPlace:
      return openInPlace(plan);
    case OutputRoute::Replaced:
      return openTemporary(plan);
  }
  return fail(EINVAL);
}

bool OutputFile::openInPlace(const OutputPlan& plan) {
  installHandlersOnce();
  SignalsHeld held;
  const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  // Still the empty file that was looked at: one that another program has
  // changed in the meantime is not ours to empty.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 ||
      st.st_dev != plan.device || st.st_ino != plan.inode) {
    ::close(fd);
    return fail(EAGAIN, "changed by another program while it was opened");
  }
  const int slot = takeSlot();
  if (slot >= 0) {
    PendingOutput& record = pending[static_cast<std::size_t>(slot)];
    record.inPlace = fd;
    record.armed = 1;
  }
  fd_ = fd;
  ownsDescriptor_ = true;
  pendingSlot_ = slot;
  target_ = Target::InPlace;
  return true;
}

bool OutputFile::openTemporary(const OutputPlan& plan) {
  finalPath_ = plan.target;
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
      // The file itself may be written; its directory takes no new name.
      if (plan.exists && (error == EACCES || error == EPERM || error == EROFS)) {
        return fail(error, "cannot be replaced in the directory " +
                               quotedName(directoryOf(finalPath_)) + ": " +
                               std::strerror(error));
      }
      return fail(error);
    }
    if (slot >= 0) {
      PendingOutput& record = pending[static_cast<std::size_t>(slot)];
      std::memcpy(record.path, candidate.c_str(), candidate.size() + 1);
      record.armed = 1;
    }
    fd_ = fd;
    ownsDescriptor_ = true;
    temporaryPath_ = candidate;
    pendingSlot_ = slot;
    target_ = Target::Replaced;
    // The file it replaces keeps its permissions.
    if (plan.exists && ::fchmod(fd_, plan.mode) != 0) {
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

bool OutputFile::flush() {
  if (target_ == Target::None) return fail(EBADF);
  if (error_ != 0) return false;
  return flushBuffer();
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
  // The bytes are on the disk before the name points at them, or before a
  // file written in place counts as done. Standard output stays open for the
  // rest of the program; a device or FIFO of our own is closed, and its
  // close can fail too. A file written in place stays open until commit(),
  // so that a failure until then can still empty it.
  if (target_ != Target::Direct && ::fsync(fd_) != 0) fail(errno);
  if (target_ != Target::InPlace) {
    if (ownsDescriptor_ && ::close(fd_) != 0) fail(errno);
    fd_ = -1;
    ownsDescriptor_ = false;
  }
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
  } else if (target_ == Target::InPlace) {
    // Every byte is on the disk already: what the close may still report
    // changes nothing of the file.
    SignalsHeld held;
    releaseSlot(pendingSlot_);
    closeDescriptor();
  }
  pendingSlot_ = -1;
  temporaryPath_.clear();
  target_ = Target::None;
  stage_ = Stage::Writing;
  return true;
}

void OutputFile::abandon() {
  if (target_ == Target::InPlace) {
    // Empty again, as the caller made it; the slot stays armed until the
    // file is, so that a signal meanwhile empties it too.
    SignalsHeld held;
    if (fd_ >= 0 && ::ftruncate(fd_, 0) == 0) ::fsync(fd_);
    releaseSlot(pendingSlot_);
  }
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
  const std::string name =
      path_ == OUTPUT_STANDARD ? "standard output" : quotedName(path_);
  if (!reason_.empty()) return name + ": " + reason_;
  return name + ": " + std::strerror(error_ != 0 ? error_ : EIO);
}

}  // namespace yox::app
