#include "piped_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace transbas::failures {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kRemoved[] = {"TRANSBAS_PRINTER", "ASAN_OPTIONS", "UBSAN_OPTIONS", "NO_COLOR"};
const char* const kSanitizerOptions[] = {
    "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1",
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86"};

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string nameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

void setVariable(std::vector<std::string>& environment, const std::string& entry) {
  std::erase_if(environment, [&](const std::string& e) { return nameOf(e) == nameOf(entry); });
  if (entry.find('=') != std::string::npos) environment.push_back(entry);
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads one block of what `fd` holds now, so that a waiting test sees the output in steps
// and the program gets no further ahead than its pipe allows; closes `fd` at its end.
void readBlock(int& fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    if (fd < 0) return;
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      return;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) closeFd(fd);
    if (got < 0 && errno == EAGAIN) return;
  }
}

int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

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
  std::string pattern = (std::filesystem::temp_directory_path() / "transbas-fail-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string describe(const Ending& ending) {
  if (ending.timedOut) return "timed out";
  if (ending.exited) return "exit status " + std::to_string(ending.status);
  return "killed by signal " + std::to_string(ending.signal);
}

PipedSession::PipedSession(const std::filesystem::path& directory,
                           const std::vector<std::string>& environment) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends early closes its input
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
  for (const char* name : kRemoved) setVariable(variables, name);
  for (const char* entry : kSanitizerOptions) setVariable(variables, entry);
  for (const std::string& entry : environment) setVariable(variables, entry);
  std::vector<char*> envp;
  for (std::string& entry : variables) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = TRANSBAS_BINARY;
  std::string where = directory.string();

  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    fail("pipe");
  }
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int signal : {SIGINT, SIGTERM, SIGPIPE}) std::signal(signal, SIG_DFL);
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    char* argv[] = {program.data(), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_fd_ = out[0];
  err_fd_ = err[0];
  ::fcntl(out_fd_, F_SETFL, O_NONBLOCK);
  ::fcntl(err_fd_, F_SETFL, O_NONBLOCK);
}

PipedSession::~PipedSession() {
  if (!finished_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  closeFd(in_);
  closeFd(out_fd_);
  closeFd(err_fd_);
}

void PipedSession::write(const std::string& bytes) {
  std::string_view rest = bytes;
  while (!rest.empty() && in_ >= 0) {
    ssize_t written = ::write(in_, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the program has ended and closed its input
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PipedSession::closeInput() {
  closeFd(in_);
}

void PipedSession::pump(int waitMs) {
  pollfd entries[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (::poll(entries, 2, waitMs) <= 0) return;
  readBlock(out_fd_, out_);
  readBlock(err_fd_, err_);
}

bool PipedSession::waitFor(const std::string& text, Seconds timeout) {
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
  for (;;) {
    std::size_t found = out_.find(text, searchFrom_);
    if (found != std::string::npos) {
      searchFrom_ = found + text.size();
      return true;
    }
    if (out_fd_ < 0 || Clock::now() >= deadline) return false;
    pump(std::min(msLeft(deadline), 100));
  }
}

void PipedSession::sendSignal(int signal) {
  ::kill(pid_, signal);
}

bool PipedSession::waitForOutputEnd(Seconds timeout) {
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
  while (out_fd_ >= 0 && Clock::now() < deadline) pump(std::min(msLeft(deadline), 100));
  return out_fd_ < 0;
}

Ending PipedSession::finish(Seconds timeout) {
  closeInput();
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
  while ((out_fd_ >= 0 || err_fd_ >= 0) && Clock::now() < deadline) {
    pump(std::min(msLeft(deadline), 100));
  }
  Ending ending;
  int status = 0;
  pid_t done = ::waitpid(pid_, &status, WNOHANG);
  while (done == 0 && Clock::now() < deadline) {
    ::usleep(10000);
    done = ::waitpid(pid_, &status, WNOHANG);
  }
  if (done == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    ending.timedOut = true;
  }
  finished_ = true;
  if (WIFEXITED(status)) {
    ending.exited = true;
    ending.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    ending.signal = WTERMSIG(status);
  }
  return ending;
}

RunResult runTransbas(const std::filesystem::path& directory, const std::string& input,
                      const std::vector<std::string>& environment) {
  PipedSession session(directory, environment);
  session.write(input);
  RunResult run;
  run.ending = session.finish();
  run.out = session.out();
  run.err = session.err();
  return run;
}

}  // namespace transbas::failures
