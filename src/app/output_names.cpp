#include "app/output_names.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace yox::app {

namespace {

// Links followed by hand before a name counts as one that never ends; the
// system's own limit.
constexpr int MAX_LINK_HOPS = 40;

std::string resolvedPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// The path as the name spells it, made absolute and with "." and ".." taken
// away by their spelling alone.
std::string absoluteSpelling(const std::string& path) {
  std::filesystem::path spelled(path);
  if (spelled.is_relative()) {
    std::error_code ignored;
    spelled = std::filesystem::current_path(ignored) / spelled;
  }
  return spelled.lexically_normal().string();
}

// "/dev" or "/proc" when the absolute path lies there (or is the directory
// itself); empty otherwise.
std::string systemAreaOf(const std::string& absolute) {
  for (const char* area : {"/dev", "/proc"}) {
    const std::string_view root(area);
    if (absolute.starts_with(root) &&
        (absolute.size() == root.size() || absolute[root.size()] == '/')) {
      return area;
    }
  }
  return {};
}

// The system's area that a name leads into, by any of its spellings: the
// name itself, every link on the way from it, and where it finally leads.
std::string systemAreaOnTheWay(const std::string& name) {
  std::string hop = absoluteSpelling(name);
  for (int i = 0; i < MAX_LINK_HOPS; ++i) {
    if (std::string area = systemAreaOf(hop); !area.empty()) return area;
    struct stat st {};
    if (::lstat(hop.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(hop.c_str(), target.data(), target.size());
    if (length <= 0) break;
    target.resize(static_cast<std::size_t>(length));
    hop = absoluteSpelling(target.front() == '/' ? target
                                                 : directoryOf(hop) + "/" + target);
  }
  return systemAreaOf(identify(name).place);
}

OutputPlan refused(int error, std::string reason = {}) {
  OutputPlan plan;
  plan.route = OutputRoute::Refused;
  plan.error = error;
  plan.reason = std::move(reason);
  return plan;
}

}  // namespace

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

OutputPlan planOutput(const std::string& name) {
  OutputPlan plan;
  if (name == OUTPUT_STANDARD) {
    // Closed, or open for reading only: every write would fail.
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return refused(EBADF);
    plan.route = OutputRoute::Standard;
    return plan;
  }

  struct stat named {};
  if (::lstat(name.c_str(), &named) != 0) {
    if (errno != ENOENT) return refused(errno);
    if (const std::string area = systemAreaOnTheWay(name); !area.empty()) {
      return refused(EPERM, "no file is made under " + area);
    }
    plan.route = OutputRoute::Replaced;
    plan.target = name;
    return plan;
  }
  const bool link = S_ISLNK(named.st_mode);
  struct stat st = named;
  if (link && ::stat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return refused(ENOENT, "a symbolic link to a missing file");
    return refused(errno);
  }
  if (S_ISDIR(st.st_mode)) return refused(EISDIR);
  plan.exists = true;
  plan.device = st.st_dev;
  plan.inode = st.st_ino;
  plan.mode = st.st_mode & 0777;

  if (!S_ISREG(st.st_mode) || !systemAreaOnTheWay(name).empty()) {
    // A device, a FIFO, a socket or a descriptor's name.
    plan.route = OutputRoute::Direct;
    return plan;
  }
  if (!link && st.st_size == 0) {
    plan.route = OutputRoute::InPlace;
    return plan;
  }
  // Only a file that could be written in place may be replaced: the name of
  // a file that the caller may not change stays as it is.
  if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return refused(errno);
  plan.route = OutputRoute::Replaced;
  plan.target = link ? resolvedPath(name) : name;
  if (plan.target.empty()) return refused(errno);
  return plan;
}

OutputIdentity identify(const std::string& name) {
  OutputIdentity id;
  struct stat st {};
  if (name == OUTPUT_STANDARD) {
    id.place = name;
    id.exists = ::fstat(STDOUT_FILENO, &st) == 0;
  } else {
    id.exists = ::stat(name.c_str(), &st) == 0;
    id.place = resolvedPath(name);
    if (id.place.empty()) {
      const std::string directory = resolvedPath(directoryOf(name));
      id.place = directory.empty()
                     ? absoluteSpelling(name)
                     : (directory == "/" ? "" : directory) + "/" + baseNameOf(name);
    }
  }
  if (id.exists) {
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

bool isOneFile(const OutputIdentity& a, const OutputIdentity& b) {
  if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) return true;
  return a.place == b.place;
}

bool isSameFile(const std::string& output, const std::string& input) {
  const OutputIdentity out = identify(output);
  struct stat in {};
  if (!out.exists || ::stat(input.c_str(), &in) != 0) return false;
  return out.device == in.st_dev && out.inode == in.st_ino;
}

}  // namespace yox::app
