#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace transbas::e2e {
namespace {

using harness::Clock;
using harness::closeFd;
using harness::deadlineAfter;
using harness::fail;
using harness::killAndReap;
using harness::millisecondsLeft;
using harness::readAvailable;
using std::chrono::milliseconds;

// Small reads: a text waited for is seen soon after the program has written it, while the
// program, held back by the terminal, cannot run far ahead.
constexpr std::size_t kTerminalRead = 4096;

}  // namespace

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

namespace {

winsize windowOf(WindowSize size) {
  winsize window{};
  window.ws_row = static_cast<unsigned short>(size.rows);
  window.ws_col = static_cast<unsigned short>(size.columns);
  return window;
}

}  // namespace

TerminalSession::TerminalSession(const ChildOptions& options, WindowSize size) {
  harness::PreparedChild child(options);
  winsize window = windowOf(size);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &window) != 0) fail("openpty");
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) fail("pipe");
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::close(master_);
    if (::login_tty(slave_) != 0) ::_exit(125);
    ::dup2(err[1], STDERR_FILENO);
    child.exec();
  }
  ::close(err[1]);
  errorPipe_ = err[0];
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  harness::setNonBlocking(master_);
  harness::setNonBlocking(errorPipe_);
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
  readAvailable(master_, screen_, kTerminalRead);
  readAvailable(errorPipe_, errors_);
}

bool TerminalSession::ended() {
  Ending ending;
  if (!ending_ && harness::tryReap(pid_, ending)) ending_ = ending;
  return ending_.has_value();
}

bool TerminalSession::waitFor(const std::string& text, Seconds timeout) {
  const auto deadline = deadlineAfter(timeout);
  bool last = false;
  while (!harness::findNext(screen_, text, searchFrom_)) {
    if (last || Clock::now() >= deadline || master_ < 0) return false;
    last = ended();
    if (last) {
      readRest();
    } else {
      pump(milliseconds(std::min(millisecondsLeft(deadline), 50)));
    }
  }
  return true;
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
  const auto deadline = deadlineAfter(timeout);
  while (((mode().c_lflag & flag) != 0) != wanted) {
    if (Clock::now() >= deadline) return false;
    pump(milliseconds(10));
  }
  return true;
}

void TerminalSession::resize(WindowSize size) {
  winsize window = windowOf(size);
  if (::ioctl(master_, TIOCSWINSZ, &window) != 0) fail("TIOCSWINSZ");
}

void TerminalSession::sendSignal(int signal) {
  ::kill(pid_, signal);
}

Ending TerminalSession::waitForEnd(Seconds timeout) {
  const auto deadline = deadlineAfter(timeout);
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
