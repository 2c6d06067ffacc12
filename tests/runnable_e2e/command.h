// Any command run as a child process with a file on its standard input, bounded in time and
// in output: the runs of the translator, the Fortran compiler, the compiled programs and the
// reference interpreter.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "harness/child.h"

namespace transbas::runnable_e2e {

using harness::Ending;
using harness::Seconds;

struct CommandLimits {
  Seconds timeout{10};
  std::size_t outputLimit = 64 * 1024;  // bytes of standard output kept; more ends the run
  std::string endMark = {};             // when the output shows it, the command has done its part
};

struct CommandRun {
  Ending ending;
  std::string out;
  std::string err;         // at most 16 KiB
  bool outputCut = false;  // the output limit was reached and the command killed
  bool endMarked = false;  // the end mark appeared and the command was killed
  bool started = true;     // false when the command could not be executed at all
};

// Runs argv[0] (searched on the PATH) in `directory` (empty: the current one) with `input`
// as its standard input and `environment` entries "NAME=VALUE" added to the test's own. The
// command gets a process group of its own, which is killed whole at the time limit.
CommandRun runCommand(const std::vector<std::string>& argv, const std::string& input,
                      const CommandLimits& limits, const std::filesystem::path& directory = {},
                      const std::vector<std::string>& environment = {});

// True when `name` is an executable found on the PATH.
bool onPath(const std::string& name);

}  // namespace transbas::runnable_e2e
