#include "harness/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace transbas::harness {
namespace {

using std::chrono::milliseconds;

// Small reads: a text waited for is seen soon after the program has written it, while the
// program, held back by the terminal, cannot run far ahead.
constexpr std::size_t kScreenRead = 4096;
constexpr char kStopped = 'S';
constexpr char kContinued = 'C';

winsize windowOf(WindowSize size) {
  winsize window{};
  window.ws_row = static_cast<unsigned short>(size.rows);
  window.ws_col = static_cast<unsigned short>(size.columns);
  return window;
}

void report(int fd, const void* bytes, std::size_t size) {
  while (::write(fd, bytes, size) < 0 && errno == EINTR) {
  }
}

// In the leader, once it owns the terminal: starts the program in the foreground, reports its
// pid, then each stop and continuation, and ends as the program ended. The program starts
// only when the test says so on `goPipe`, so that the test sees the terminal as it was before.
[[noreturn]] void lead(PreparedChild& child, int statePipe, int goPipe) {
  pid_t program = ::fork();
  if (program < 0) ::_exit(125);
  if (program == 0) {
    ::close(statePipe);
    ::setpgid(0, 0);
    // Taking the foreground from the background is allowed only with SIGTTOU held off.
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    char go = 0;
    while (::read(goPipe, &go, 1) < 0 && errno == EINTR) {
    }
    child.exec();
  }
  ::close(goPipe);
  ::setpgid(program, program);
  ::signal(SIGTTOU, SIG_IGN);
  ::tcsetpgrp(STDIN_FILENO, program);
  report(statePipe, &program, sizeof program);
  for (;;) {
    int status = 0;
    if (::waitpid(program, &status, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) continue;
      ::_exit(125);
    }
    if (WIFSTOPPED(status)) {
      report(statePipe, &kStopped, 1);
    } else if (WIFCONTINUED(status)) {
      report(statePipe, &kContinued, 1);
    } else if (WIFEXITED(status)) {
      ::_exit(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      ::raise(WTERMSIG(status));
      ::_exit(125);
    }
  }
}

}  // namespace

TerminalSession::TerminalSession(const ChildOptions& options, WindowSize size) {
  PreparedChild child(options);
  winsize window = windowOf(size);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &window) != 0) fail("openpty");
  int err[2], state[2], go[2];
  if (::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(state, O_CLOEXEC) != 0 ||
      ::pipe2(go, O_CLOEXEC) != 0) {
    fail("pipe");
  }
  leader_ = ::fork();
  if (leader_ < 0) fail("fork");
  if (leader_ == 0) {
    ::close(master_);
    ::close(state[0]);
    ::close(go[1]);
    if (::login_tty(slave_) != 0) ::_exit(125);
    ::dup2(err[1], STDERR_FILENO);
    lead(child, state[1], go[0]);
  }
  ::close(err[1]);
  ::close(state[1]);
  ::close(go[0]);
  errorPipe_ = err[0];
  statePipe_ = state[0];
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  pid_t program = -1;
  ssize_t got;
  do {
    got = ::read(statePipe_, &program, sizeof program);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof program)) fail("start of the job");
  program_ = program;
  for (int fd : {master_, errorPipe_, statePipe_}) setNonBlocking(fd);
  goPipe_ = go[1];
}

TerminalSession::~TerminalSession() {
  if (!ended()) {
    ::kill(program_, SIGKILL);
    killAndReap(leader_);
  }
  for (int* fd : {&goPipe_, &master_, &slave_, &errorPipe_, &statePipe_}) closeFd(*fd);
}

void TerminalSession::pump(milliseconds wait) {
  closeFd(goPipe_);  // the program starts, if it has not yet
  pollfd fds[3] = {{master_, POLLIN, 0}, {errorPipe_, POLLIN, 0}, {statePipe_, POLLIN, 0}};
  ::poll(fds, 3, static_cast<int>(wait.count()));
  readAvailable(master_, screen_, kScreenRead);
  readAvailable(errorPipe_, errors_);
  readAvailable(statePipe_, states_);
}

bool TerminalSession::ended() {
  Ending ending;
  if (!ending_ && tryReap(leader_, ending)) ending_ = ending;
  return ending_.has_value();
}

bool TerminalSession::waitFor(const std::string& text, Seconds timeout) {
  return waitForFirst({text}, timeout) == 0;
}

int TerminalSession::waitForFirst(const std::vector<std::string>& texts, Seconds timeout) {
  const auto deadline = deadlineAfter(timeout);
  for (;;) {
    int first = firstFound(texts);
    if (first >= 0) return first;
    if (Clock::now() >= deadline || master_ < 0) return -1;
    if (ended()) {
      readRest();
      return firstFound(texts);
    }
    pump(milliseconds(std::min(millisecondsLeft(deadline), 50)));
  }
}

int TerminalSession::firstFound(const std::vector<std::string>& texts) {
  std::size_t earliest = std::string::npos;
  int first = -1;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::size_t at = screen_.find(texts[i], searchFrom_);
    if (at < earliest) {
      earliest = at;
      first = static_cast<int>(i);
    }
  }
  if (first >= 0) searchFrom_ = earliest + texts[static_cast<std::size_t>(first)].size();
  return first;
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
      pump(milliseconds(10));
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

void TerminalSession::setMode(const termios& mode) {
  if (::tcsetattr(slave_, TCSANOW, &mode) != 0) fail("tcsetattr");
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
  ::kill(program_, signal);
}

bool TerminalSession::waitForJobState(bool stopped, Seconds timeout) {
  const char wanted = stopped ? kStopped : kContinued;
  const auto deadline = deadlineAfter(timeout);
  for (;;) {
    std::size_t at = states_.find(wanted, statesSeen_);
    if (at != std::string::npos) {
      statesSeen_ = at + 1;
      return true;
    }
    if (Clock::now() >= deadline || ended()) return false;
    pump(milliseconds(std::min(millisecondsLeft(deadline), 20)));
  }
}

Ending TerminalSession::waitForEnd(Seconds timeout) {
  const auto deadline = deadlineAfter(timeout);
  while (!ended()) {
    if (Clock::now() >= deadline) {
      ::kill(program_, SIGKILL);
      ending_ = killAndReap(leader_);
      break;
    }
    pump(milliseconds(20));
  }
  readRest();
  return *ending_;
}

}  // namespace transbas::harness
