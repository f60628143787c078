/*
 * Runs a command beneath an intermediate process, so that the kernel's accounting of children
 * covers this one command and not others the caller has run. runMeasured merges the environment,
 * forks the measurer and blocks on a pipe; measure forks again, executes the command, times its
 * first process, reaps the remaining descendants and then sends one Report back. The caller thus
 * waits for stragglers too, though the reported seconds stop earlier.
 */
#include "process_measure.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace yox::bench {

namespace {

// How long stragglers may live on after the command's first process ended.
constexpr auto kStragglerGrace = std::chrono::seconds(5);

struct Report {
  double seconds;
  long peakResidentKb;
  int status;
  double cpuSeconds;
};

// The pointers borrow the strings' buffers, so the vector must outlive them unchanged; the closing
// null is what execve needs to find the end.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs in the measuring process: never returns.
[[noreturn]] void measure(std::vector<std::string> argv, std::vector<std::string> env,
                          const std::string& logPath, int reportFd) {
  // Must precede the fork: orphaned descendants are then reparented here, where waitpid can
  // collect them.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const std::vector<char*> args = pointersTo(argv);
  const std::vector<char*> envp = pointersTo(env);
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // The command leads a group of its own, so that kill(-child) below reaches its group and not
    // the measurer.
    setpgid(0, 0);
    if (log >= 0) {
      // The copies made by dup2 lose close-on-exec, so output survives execve while the original
      // descriptor closes.
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  Report report{0, 0, -1, 0};
  if (child < 0) {
    (void)!write(reportFd, &report, sizeof report);
    _exit(1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Exit code 3 gives 3; death by SIGKILL gives -9.
  report.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);

  // Everything else of the tree: reaped as it ends, ended after the grace.
  const auto deadline = std::chrono::steady_clock::now() + kStragglerGrace;
  bool killed = false;
  while (true) {
    const pid_t reaped = waitpid(-1, nullptr, WNOHANG);
    // ECHILD means that no child is left, adopted ones included.
    if (reaped < 0 && errno == ECHILD) break;
    if (reaped > 0) continue;
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(-child, SIGKILL);
      killed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  rusage usage{};
  // Counts only children already waited for, hence after the loop; ru_maxrss is the largest single
  // process, not a sum.
  getrusage(RUSAGE_CHILDREN, &usage);
  report.peakResidentKb = usage.ru_maxrss;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  report.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  (void)!write(reportFd, &report, sizeof report);
  _exit(0);
}

// The environment of this process with the changes that runMeasured takes.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& change : changes) {
    // The name keeps its sign: "A=1" gives "A=", which leaves "AB=2" alone.
    const std::string name = change.substr(0, change.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    if (change.size() > name.size()) env.push_back(change);
  }
  return env;
}

}  // namespace

CommandRun runMeasured(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment,
                       const std::string& logPath) {
  if (argv.empty()) throw std::invalid_argument("runMeasured: no command");
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("runMeasured: pipe");
  std::vector<std::string> env = mergedEnvironment(environment);
  const pid_t measurer = fork();
  if (measurer == 0) {
    close(pipeFds[0]);
    measure(argv, env, logPath, pipeFds[1]);
  }
  // With this copy open, read would never see end of file if the measurer died without reporting.
  close(pipeFds[1]);
  Report report{0, 0, -1, 0};
  const ssize_t got = read(pipeFds[0], &report, sizeof report);
  close(pipeFds[0]);
  waitpid(measurer, nullptr, 0);
  if (got != static_cast<ssize_t>(sizeof report)) {
    throw std::runtime_error("runMeasured: the measuring process failed");
  }
  return CommandRun{report.seconds, report.peakResidentKb, report.status,
                    report.cpuSeconds};
}

}  // namespace yox::bench
