#include "control/posix_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "base/errors.h"

namespace transbas {
namespace {

volatile std::sig_atomic_t gSignal = 0;

// The terminal's modes for the handlers; each mode is complete before its flag is set.
int gTerminalFd = -1;
struct termios gOwnMode;
volatile std::sig_atomic_t gOwnModeSaved = 0;
struct termios gRunMode;
volatile std::sig_atomic_t gRunModeActive = 0;

// How long a write on the way out waits for a target that takes nothing.
constexpr int kStallWaitMs = 200;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restoreOwnMode() {
  if (gOwnModeSaved) ::tcsetattr(gTerminalFd, TCSANOW, &gOwnMode);
}

void enterRunMode() {
  if (gRunModeActive) ::tcsetattr(gTerminalFd, TCSANOW, &gRunMode);
}

void setHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked call returns so that the signal is seen
  ::sigaction(signal, &action, nullptr);
}

extern "C" void onEndingSignal(int signal) {
  if (gSignal != 0) {
    restoreOwnMode();
    ::_exit(128 + signal);
  }
  gSignal = signal;
}

// Ctrl-Z: the terminal gets its own mode back, the program stops as it would without the
// handler, and once continued it takes up the run's mode again.
extern "C" void onStop(int) {
  int savedErrno = errno;
  restoreOwnMode();
  setHandler(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  setHandler(SIGTSTP, onStop);
  enterRunMode();
  errno = savedErrno;
}

// Also after a stop the program did not see coming (SIGSTOP), while a shell may have put its
// own mode on the terminal.
extern "C" void onContinue(int) {
  int savedErrno = errno;
  enterRunMode();
  errno = savedErrno;
}

// Waits until `fd` takes bytes; false when it has not within `timeoutMs` (-1: no limit).
bool waitWritable(int fd, int timeoutMs) {
  pollfd entry{fd, POLLOUT, 0};
  int ready = ::poll(&entry, 1, timeoutMs);
  return ready > 0 && (entry.revents & POLLOUT) != 0;
}

}  // namespace

void installSignalHandlers() {
  for (int signal : kEndingSignals) setHandler(signal, onEndingSignal);
  setHandler(SIGTSTP, onStop);
  setHandler(SIGCONT, onContinue);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one just found closed.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

int pendingSignal() {
  return gSignal;
}

void throwIfInterrupted() {
  if (gSignal != 0) throw Interrupted{gSignal};
}

void noteOwnTerminalMode(int fd, const termios& mode) {
  gOwnModeSaved = 0;
  gTerminalFd = fd;
  gOwnMode = mode;
  gOwnModeSaved = 1;
}

void noteRunTerminalMode(const termios* mode) {
  gRunModeActive = 0;
  if (!mode) return;
  gRunMode = *mode;
  gRunModeActive = 1;
}

int openFile(const char* path, int flags, mode_t mode) {
  for (;;) {
    throwIfInterrupted();
    int fd = ::open(path, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

ssize_t readSome(int fd, void* buffer, std::size_t capacity) {
  for (;;) {
    throwIfInterrupted();
    ssize_t got = ::read(fd, buffer, capacity);
    if (got >= 0 || errno != EINTR) return got;
  }
}

int writeAll(int fd, std::string_view bytes, std::size_t* written) {
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    std::size_t piece = bytes.size() - done;
    if (gSignal != 0) {
      // A target that takes bytes takes at least a pipe's atomic piece without blocking.
      if (!waitWritable(fd, kStallWaitMs)) {
        error = EINTR;
        break;
      }
      piece = std::min<std::size_t>(piece, PIPE_BUF);
    }
    ssize_t n = ::write(fd, bytes.data() + done, piece);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor left non-blocking by whoever started the program.
      waitWritable(fd, gSignal != 0 ? kStallWaitMs : -1);
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (written) *written = done;
  return error;
}

}  // namespace transbas
