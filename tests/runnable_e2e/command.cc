#include "command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "harness/files.h"

extern char** environ;

namespace transbas::runnable_e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kErrorLimit = 16 * 1024;

// Pipes and the input file are made close-on-exec, so that children started at the same time
// by other threads do not keep them open.
void makePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) harness::fail("pipe");
}

// The argument and environment arrays, built before the fork: the child only calls what is
// safe between fork and exec.
struct ExecImage {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string directory;

  ExecImage(const std::vector<std::string>& command, const std::vector<std::string>& extra,
            const fs::path& dir)
      : args(command), directory(dir.string()) {
    for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
    env.insert(env.end(), extra.begin(), extra.end());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

[[noreturn]] void becomeCommand(ExecImage& image, int in, int out, int err) {
  ::setpgid(0, 0);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!image.directory.empty() && ::chdir(image.directory.c_str()) != 0) ::_exit(126);
  ::execvpe(image.argv[0], image.argv.data(), image.envp.data());
  ::_exit(127);
}

// Reads both pipes until the command closes them, the output limit is reached or the
// deadline passes.
void collect(int& out, int& err, CommandRun& run, const CommandLimits& limits,
             harness::Clock::time_point deadline) {
  std::size_t searched = 0;
  while (out >= 0 || err >= 0) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int left = harness::millisecondsLeft(deadline);
    if (left == 0) return;
    if (::poll(fds, 2, left) < 0 && errno != EINTR) harness::fail("poll");
    if (fds[0].revents)
      harness::readAvailable(out, run.out, limits.outputLimit + 1 - run.out.size());
    if (fds[1].revents) {
      std::string more;
      harness::readAvailable(err, more);
      run.err.append(more, 0, kErrorLimit - std::min(kErrorLimit, run.err.size()));
    }
    if (run.out.size() > limits.outputLimit) {
      run.out.resize(limits.outputLimit);
      run.outputCut = true;
      return;
    }
    if (!limits.endMark.empty() && run.out.find(limits.endMark, searched) != std::string::npos) {
      run.endMarked = true;
      return;
    }
    searched = run.out.size() < limits.endMark.size() ? 0 : run.out.size() - limits.endMark.size();
  }
}

Ending waitForEnd(pid_t pid, bool kill, harness::Clock::time_point deadline) {
  if (kill) ::kill(-pid, SIGKILL);
  Ending ending = harness::reapBy(pid, deadline);
  if (ending.timedOut) ::kill(-pid, SIGKILL);
  return ending;
}

}  // namespace

CommandRun runCommand(const std::vector<std::string>& argv, const std::string& input,
                      const CommandLimits& limits, const fs::path& directory,
                      const std::vector<std::string>& environment) {
  harness::TempDir scratch;
  harness::writeFile(scratch / "input", input);
  int in = ::open((scratch / "input").c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) harness::fail("open input");
  int outPipe[2], errPipe[2];
  makePipe(outPipe);
  makePipe(errPipe);
  ExecImage image(argv, environment, directory);
  pid_t pid = ::fork();
  if (pid < 0) harness::fail("fork");
  if (pid == 0) becomeCommand(image, in, outPipe[1], errPipe[1]);
  ::setpgid(pid, pid);
  harness::closeFd(in);
  harness::closeFd(outPipe[1]);
  harness::closeFd(errPipe[1]);
  harness::setNonBlocking(outPipe[0]);
  harness::setNonBlocking(errPipe[0]);

  CommandRun run;
  auto deadline = harness::deadlineAfter(limits.timeout);
  collect(outPipe[0], errPipe[0], run, limits, deadline);
  bool stillOpen = outPipe[0] >= 0 || errPipe[0] >= 0;
  harness::closeFd(outPipe[0]);
  harness::closeFd(errPipe[0]);
  // A command that closed its output may still be running; it gets what is left of the time.
  bool stopped = run.outputCut || run.endMarked;
  run.ending = waitForEnd(pid, stopped || stillOpen, deadline);
  if (stillOpen && !stopped) run.ending.timedOut = true;
  run.started = !(run.ending.exited && run.ending.exitStatus == 127);
  return run;
}

bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace transbas::runnable_e2e
