#include "harness/piped_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string_view>

namespace transbas::harness {
namespace {

// One block of standard output a read: a waiting test sees the output in steps, and the
// program gets no further ahead than its pipe allows.
constexpr std::size_t kOutputBlock = 4096;

}  // namespace

PipedSession::PipedSession(const ChildOptions& options) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends early closes its input
  PreparedChild child(options);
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
    child.exec();
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  inFd_ = in[1];
  outFd_ = out[0];
  errFd_ = err[0];
  for (int fd : {inFd_, outFd_, errFd_}) setNonBlocking(fd);
}

PipedSession::~PipedSession() {
  if (!ending_) killAndReap(pid_);
  closeFd(inFd_);
  closeFd(outFd_);
  closeFd(errFd_);
}

bool PipedSession::write(const std::string& bytes, Seconds timeout) {
  const auto deadline = deadlineAfter(timeout);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    if (inFd_ < 0) return false;
    ssize_t written = ::write(inFd_, rest.data(), rest.size());
    if (written >= 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EAGAIN) {
      if (Clock::now() >= deadline) return false;
      pump(std::min(millisecondsLeft(deadline), 10));  // the program may be held on its output
    } else if (errno != EINTR) {
      closeInput();  // the program has ended and closed its input
    }
  }
  return true;
}

void PipedSession::closeInput() {
  closeFd(inFd_);
}

void PipedSession::pump(int waitMs) {
  pollfd entries[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (::poll(entries, 2, waitMs) <= 0) return;
  readAvailable(outFd_, out_, kOutputBlock);
  readAvailable(errFd_, err_);
}

bool PipedSession::waitFor(const std::string& text, Seconds timeout) {
  const auto deadline = deadlineAfter(timeout);
  while (!findNext(out_, text, searchFrom_)) {
    if (outFd_ < 0 || Clock::now() >= deadline) return false;
    pump(std::min(millisecondsLeft(deadline), 100));
  }
  return true;
}

void PipedSession::sendSignal(int signal) {
  ::kill(pid_, signal);
}

bool PipedSession::waitForOutputEnd(Seconds timeout) {
  const auto deadline = deadlineAfter(timeout);
  while (outFd_ >= 0 && Clock::now() < deadline) pump(std::min(millisecondsLeft(deadline), 100));
  return outFd_ < 0;
}

Ending PipedSession::finish(Seconds timeout) {
  if (ending_) return *ending_;
  closeInput();
  const auto deadline = deadlineAfter(timeout);
  while ((outFd_ >= 0 || errFd_ >= 0) && Clock::now() < deadline) {
    pump(std::min(millisecondsLeft(deadline), 100));
  }
  // Output still open at the deadline is a run that has not ended, whatever the program does.
  ending_ = outFd_ >= 0 || errFd_ >= 0 ? killAndReap(pid_) : reapBy(pid_, deadline);
  return *ending_;
}

PipedRun runPiped(const ChildOptions& options, const std::string& input, Seconds timeout) {
  const auto deadline = deadlineAfter(timeout);
  PipedSession session(options);
  session.write(input, timeout);
  PipedRun run;
  run.ending = session.finish(deadline - Clock::now());
  run.out = session.out();
  run.err = session.err();
  return run;
}

}  // namespace transbas::harness
