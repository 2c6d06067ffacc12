// The size of the terminal window, as the kernel tells it (TIOCGWINSZ), read again after the
// window has changed (SIGWINCH).
#pragma once

#include "control/console.h"

namespace transbas {

// The number of window changes so far: it moves on at every SIGWINCH once a TerminalScreen
// exists, so a reader of the size knows when to read it again.
unsigned windowChanges();

class TerminalScreen : public ScreenSizeSource {
 public:
  // Watches the terminal on `fd`; installs the SIGWINCH handler (restarting system calls).
  explicit TerminalScreen(int fd);
  ScreenSize size() override;

 private:
  int fd_;
  unsigned seen_;
  ScreenSize size_;
};

}  // namespace transbas
