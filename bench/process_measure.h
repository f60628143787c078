// Running a whole command and measuring it from the outside: the wall time
// from just before it starts to the exit of its first process, the peak
// resident memory of the largest process of its tree, and the processor
// time of the whole tree.
#pragma once

#include <string>
#include <vector>

namespace yox::bench {

struct CommandRun {
  double seconds = 0;       // start to the exit of the command's first process
  long peakResidentKb = 0;  // the largest peak of any process of the tree
  int status = -1;          // exit status of the first process, or -signal
  double cpuSeconds = 0;    // user and system time of every process of the tree
};

// Runs `argv` with the environment of this process plus `environment`
// ("NAME=value"; "NAME=" with nothing after the sign removes NAME), its
// standard output and error going to `logPath`. The measuring is done by a
// process of its own that adopts every orphan of the tree, so that the
// memory of processes that outlive their parents is counted as well, and
// that ends stragglers left a few seconds after the first process exits.
CommandRun runMeasured(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment,
                       const std::string& logPath);

}  // namespace yox::bench
