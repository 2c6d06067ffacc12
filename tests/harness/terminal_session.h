// The real program on a pseudo-terminal (80 by 25 characters unless told otherwise), started
// the way a shell with job control starts it: a small leader process owns the terminal and
// runs the program in a process group of its own in the foreground, so that Ctrl-C reaches it
// from the terminal and SIGTSTP really stops it. The leader reports every stop and
// continuation of the program. Standard error goes to a pipe; the terminal is kept open on
// this side, so its mode can be read and set at any time, also after the program has ended.
// The program starts at the first wait for it (for a text, a mode, a state or its end), so
// that a mode read before that is the terminal's own.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "harness/child.h"

namespace transbas::harness {

struct WindowSize {
  int rows = 25;
  int columns = 80;
};

class TerminalSession {
 public:
  explicit TerminalSession(const ChildOptions& options, WindowSize size = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reads the screen until `text` appears after the end of the last text waited for; false
  // when it has not within `timeout`.
  bool waitFor(const std::string& text, Seconds timeout);
  // The same for whichever of `texts` appears first: its index, or -1 when none has.
  int waitForFirst(const std::vector<std::string>& texts, Seconds timeout);
  // Keys as the person types them.
  void type(const std::string& keys);
  // The terminal's mode as its line discipline holds it, and a mode set as a shell sets it.
  termios mode() const;
  void setMode(const termios& mode);
  // Reads the screen until the local flags have `flag` set or cleared as `wanted`.
  bool waitForLocalFlag(tcflag_t flag, bool wanted, Seconds timeout);
  // The window takes another size; the program gets SIGWINCH, as from a terminal emulator.
  void resize(WindowSize size);
  // A signal to the program, as another process would send it.
  void sendSignal(int signal);
  // Reads the screen until the leader reports that the program has stopped (`stopped`) or
  // has been continued; false when it has not within `timeout`.
  bool waitForJobState(bool stopped, Seconds timeout);
  // Reads the screen until the program ends; killed when it has not within `timeout`.
  Ending waitForEnd(Seconds timeout);

  const std::string& screen() const { return screen_; }
  const std::string& errors() const { return errors_; }

 private:
  // Reads what is waiting, waiting at most `wait` for the first byte.
  void pump(std::chrono::milliseconds wait);
  // True once the program has ended (the leader ends with it); its ending is then in ending_.
  bool ended();
  // Reads what the program wrote before it ended.
  void readRest();
  // The index of the one of `texts` that stands first after the last text waited for, which
  // it then becomes; -1 when none is on the screen yet.
  int firstFound(const std::vector<std::string>& texts);

  pid_t leader_ = -1;
  pid_t program_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int errorPipe_ = -1;
  int statePipe_ = -1;
  int goPipe_ = -1;  // closed when the program is to start
  std::string screen_;
  std::string errors_;
  std::string states_;  // what the leader reported: 'S' stopped, 'C' continued, 'E' ended
  std::size_t searchFrom_ = 0;
  std::size_t statesSeen_ = 0;
  std::optional<Ending> ending_;
};

}  // namespace transbas::harness
