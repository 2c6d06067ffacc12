// The real transbas binary with its standard streams on pipes, driven step by step: answers
// written, output waited for, a signal or an Esc byte sent at a chosen moment. Output is read
// only while the test waits, so a program that writes much is held on its full output pipe
// until the test reads again: what it does next can be pinned to a point in the output.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "harness/child.h"

namespace transbas::harness {

class PipedSession {
 public:
  explicit PipedSession(const ChildOptions& options);
  ~PipedSession();
  PipedSession(const PipedSession&) = delete;
  PipedSession& operator=(const PipedSession&) = delete;

  // Writes to the standard input, reading output while the program does not take it; false
  // when the program has closed its input or `timeout` has passed first.
  bool write(const std::string& bytes, Seconds timeout = Seconds(60));
  void closeInput();
  // Reads standard output until `text` appears after the end of the last text waited for;
  // false when it has not appeared within `timeout` or the program ended without it.
  bool waitFor(const std::string& text, Seconds timeout = Seconds(60));
  // A signal to the program, as another process would send it.
  void sendSignal(int signal);
  // Reads until the program closes its output, at its end; false when it has not within
  // `timeout`. The input stays open.
  bool waitForOutputEnd(Seconds timeout = Seconds(60));
  // Closes the input, reads everything until the program ends; kills it when it has not closed
  // its output and ended within `timeout`.
  Ending finish(Seconds timeout = Seconds(120));

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what waits on either pipe, waiting at most `waitMs` for it.
  void pump(int waitMs);

  pid_t pid_ = -1;
  int inFd_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
  std::size_t searchFrom_ = 0;
  std::optional<Ending> ending_;
};

// A whole run: `input` on standard input (closed after the last byte), output collected.
// The program is killed when it has not ended within `timeout`.
struct PipedRun {
  Ending ending;
  std::string out;
  std::string err;
};
PipedRun runPiped(const ChildOptions& options, const std::string& input,
                  Seconds timeout = Seconds(120));

}  // namespace transbas::harness
