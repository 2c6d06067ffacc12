#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace transbas::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kTerminalRead = 4096;

// Variables of the test's own environment that would change what the program does.
const char* const kRemovedVariables[] = {"TRANSBAS_PRINTER", "NO_COLOR", "TERM", "ASAN_OPTIONS",
                                         "UBSAN_OPTIONS"};
// A sanitizer report ends the run with an exit status of its own, which no ending of the
// program shares.
const char* const kSanitizerOptions[] = {
    "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:exitcode=86",
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86"};

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string variableName(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

void applyVariable(std::vector<std::string>& environment, const std::string& entry) {
  std::string name = variableName(entry);
  std::erase_if(environment, [&](const std::string& e) { return variableName(e) == name; });
  if (entry.find('=') != std::string::npos) environment.push_back(entry);
}

// Everything the child needs, made before the fork: after it the child only calls what is
// safe there.
struct Exec {
  explicit Exec(const ChildOptions& options)
      : program(programPath().string()), directory(options.directory.string()) {
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    for (const char* name : kRemovedVariables) applyVariable(environment, name);
    for (const char* entry : kSanitizerOptions) applyVariable(environment, entry);
    for (const std::string& entry : options.environment) applyVariable(environment, entry);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }

  [[noreturn]] void run() {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGINT, SIGTERM, SIGPIPE}) std::signal(signal, SIG_DFL);
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    char* argv[] = {program.data(), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }

  std::string program;
  std::string directory;
  std::vector<std::string> environment;
  std::vector<char*> envp;
};

void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

Ending endingOf(int status) {
  Ending ending;
  if (WIFEXITED(status)) {
    ending.exited = true;
    ending.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    ending.signal = WTERMSIG(status);
  }
  return ending;
}

// Reads what `fd` holds now into `into`, at most `limit` bytes; closes it at its end.
void drain(int& fd, std::string& into, std::size_t limit = SIZE_MAX) {
  char buffer[65536];
  std::size_t taken = 0;
  while (fd >= 0 && taken < limit) {
    ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - taken));
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      taken += static_cast<std::size_t>(got);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      closeFd(fd);
    } else if (errno == EAGAIN) {
      return;
    }
  }
}

bool tryReap(pid_t pid, Ending& ending) {
  int status = 0;
  pid_t done = ::waitpid(pid, &status, WNOHANG);
  if (done != pid) return false;
  ending = endingOf(status);
  return true;
}

Ending killAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Ending ending = endingOf(status);
  ending.timedOut = true;
  return ending;
}

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

std::filesystem::path programPath() {
  return TRANSBAS_BINARY;
}
std::filesystem::path examplePath(const std::string& name) {
  return std::filesystem::path(TRANSBAS_EXAMPLES_DIR) / name;
}
std::filesystem::path fixturePath(const std::string& name) {
  return std::filesystem::path(TRANSBAS_FIXTURES_DIR) / name;
}
std::filesystem::path corpusDirectory() {
  return TRANSBAS_CORPUS_DIR;
}
std::filesystem::path actualOutputPath(const std::string& name) {
  std::filesystem::path directory(TRANSBAS_ACTUAL_DIR);
  std::filesystem::create_directories(directory);
  return directory / name;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "transbas-e2e-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string describe(const Ending& ending) {
  if (ending.timedOut) return "timed out";
  if (ending.exited) return "exit status " + std::to_string(ending.exitStatus);
  return "killed by signal " + std::to_string(ending.signal) + " (" +
         std::string(strsignal(ending.signal)) + ")";
}

bool hasSanitizerReport(const std::string& errors) {
  return errors.find("runtime error") != std::string::npos ||
         errors.find("Sanitizer") != std::string::npos;
}

PipedRun runPiped(const ChildOptions& options, const std::string& input, Seconds timeout) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends early closes its input
  Exec exec(options);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    fail("pipe");
  }
  pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    exec.run();
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  int toChild = in[1], fromChild = out[0], errorsFromChild = err[0];
  for (int fd : {toChild, fromChild, errorsFromChild}) setNonBlocking(fd);

  PipedRun run;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
  std::size_t written = 0;
  if (input.empty()) closeFd(toChild);
  bool timedOut = false;
  while (fromChild >= 0 || errorsFromChild >= 0) {
    if (Clock::now() >= deadline) {
      timedOut = true;
      break;
    }
    pollfd fds[3] = {{toChild, POLLOUT, 0}, {fromChild, POLLIN, 0}, {errorsFromChild, POLLIN, 0}};
    ::poll(fds, 3, std::min(millisecondsLeft(deadline), 100));
    if (toChild >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t done = ::write(toChild, input.data() + written, input.size() - written);
      if (done > 0) written += static_cast<std::size_t>(done);
      if (written == input.size() || (done < 0 && errno != EAGAIN && errno != EINTR)) {
        closeFd(toChild);
      }
    }
    drain(fromChild, run.out);
    drain(errorsFromChild, run.err);
  }
  closeFd(toChild);
  closeFd(fromChild);
  closeFd(errorsFromChild);
  if (timedOut) {
    run.ending = killAndReap(pid);
    return run;
  }
  while (!tryReap(pid, run.ending)) {
    if (Clock::now() >= deadline) {
      run.ending = killAndReap(pid);
      return run;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  return run;
}

TerminalSession::TerminalSession(const ChildOptions& options) {
  Exec exec(options);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty");
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) fail("pipe");
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::close(master_);
    if (::login_tty(slave_) != 0) ::_exit(125);
    ::dup2(err[1], STDERR_FILENO);
    exec.run();
  }
  ::close(err[1]);
  errorPipe_ = err[0];
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  setNonBlocking(master_);
  setNonBlocking(errorPipe_);
}

TerminalSession::~TerminalSession() {
  if (!ended()) killAndReap(pid_);
  closeFd(master_);
  closeFd(slave_);
  closeFd(errorPipe_);
}

void TerminalSession::pump(milliseconds wait) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {errorPipe_, POLLIN, 0}};
  ::poll(fds, 2, static_cast<int>(wait.count()));
  // Small reads: a text waited for is seen soon after the program has written it, while
  // the program, held back by the terminal, cannot run far ahead.
  drain(master_, screen_, kTerminalRead);
  drain(errorPipe_, errors_);
}

bool TerminalSession::ended() {
  Ending ending;
  if (!ending_ && tryReap(pid_, ending)) ending_ = ending;
  return ending_.has_value();
}

bool TerminalSession::waitFor(const std::string& text, Seconds timeout) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
  bool last = false;
  for (;;) {
    std::size_t found = screen_.find(text, searchFrom_);
    if (found != std::string::npos) {
      searchFrom_ = found + text.size();
      return true;
    }
    if (last || Clock::now() >= deadline || master_ < 0) return false;
    last = ended();
    if (last) {
      readRest();
    } else {
      pump(milliseconds(std::min(millisecondsLeft(deadline), 50)));
    }
  }
}

void TerminalSession::readRest() {
  for (std::size_t before = SIZE_MAX; before != screen_.size();) {
    before = screen_.size();
    pump(milliseconds(0));
  }
}

void TerminalSession::type(const std::string& keys) {
  std::size_t written = 0;
  while (written < keys.size()) {
    ssize_t done = ::write(master_, keys.data() + written, keys.size() - written);
    if (done > 0) {
      written += static_cast<std::size_t>(done);
    } else if (errno == EAGAIN) {
      pump(milliseconds(10));  // the program is not reading yet: keep its output moving
    } else if (errno != EINTR) {
      fail("write to the terminal");
    }
  }
}

termios TerminalSession::mode() const {
  termios current{};
  if (::tcgetattr(slave_, &current) != 0) fail("tcgetattr");
  return current;
}

bool TerminalSession::waitForLocalFlag(tcflag_t flag, bool wanted, Seconds timeout) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
  while (((mode().c_lflag & flag) != 0) != wanted) {
    if (Clock::now() >= deadline) return false;
    pump(milliseconds(10));
  }
  return true;
}

void TerminalSession::sendSignal(int signal) {
  ::kill(pid_, signal);
}

Ending TerminalSession::waitForEnd(Seconds timeout) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
  while (!ended()) {
    if (Clock::now() >= deadline) {
      ending_ = killAndReap(pid_);
      break;
    }
    pump(milliseconds(20));
  }
  readRest();
  return *ending_;
}

}  // namespace transbas::e2e
