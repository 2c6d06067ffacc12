#include "control/posix_screen.h"

#include <sys/ioctl.h>

#include <csignal>

namespace transbas {
namespace {

volatile std::sig_atomic_t gWindowChanges = 0;

extern "C" void onWindowChange(int) {
  gWindowChanges = gWindowChanges + 1;
}

ScreenSize readSize(int fd) {
  ScreenSize size;
  winsize window{};
  if (::ioctl(fd, TIOCGWINSZ, &window) == 0) {
    // A terminal that does not know its size says 0.
    if (window.ws_row > 0) size.rows = window.ws_row;
    if (window.ws_col > 0) size.columns = window.ws_col;
  }
  return size;
}

}  // namespace

unsigned windowChanges() {
  return static_cast<unsigned>(gWindowChanges);
}

TerminalScreen::TerminalScreen(int fd) : fd_(fd) {
  struct sigaction action {};
  action.sa_handler = onWindowChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a change of size interrupts nothing
  ::sigaction(SIGWINCH, &action, nullptr);
  seen_ = windowChanges();
  size_ = readSize(fd_);
}

ScreenSize TerminalScreen::size() {
  unsigned changes = windowChanges();
  if (changes != seen_) {
    seen_ = changes;
    size_ = readSize(fd_);
  }
  return size_;
}

}  // namespace transbas
