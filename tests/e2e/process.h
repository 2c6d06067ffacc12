// What the tests of the real program from outside use here, beyond the shared harness: the
// paths the build gives them, and the program on a pseudo-terminal that the test types into.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "harness/child.h"
#include "harness/files.h"
#include "harness/piped_session.h"

namespace transbas::e2e {

using harness::ChildOptions;
using harness::describe;
using harness::Ending;
using harness::hasSanitizerReport;
using harness::PipedRun;
using harness::readFile;
using harness::runPiped;
using harness::Seconds;
using harness::TempDir;
using harness::writeFile;

// Paths given by the build: the examples, the fixtures, the corpus (empty when there is
// none) and a place for the output of a failing comparison.
std::filesystem::path examplePath(const std::string& name);
std::filesystem::path fixturePath(const std::string& name);
std::filesystem::path corpusDirectory();
std::filesystem::path actualOutputPath(const std::string& name);

struct WindowSize {
  int rows = 25;
  int columns = 80;
};

// The program on a pseudo-terminal (80 by 25 characters unless told otherwise), its standard
// error on a pipe of its own. The terminal is kept open on this side too, so its mode can be
// read after the program has ended.
class TerminalSession {
 public:
  explicit TerminalSession(const ChildOptions& options, WindowSize size = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reads the screen output until `text` appears after the end of the last text waited
  // for; false when it has not appeared within `timeout`.
  bool waitFor(const std::string& text, Seconds timeout);
  // Keys as the person types them: the bytes go to the terminal's input.
  void type(const std::string& keys);
  // The terminal's current mode, as the line discipline holds it.
  termios mode() const;
  // Reads output until the terminal's local flags have `flag` set or cleared as `wanted`.
  bool waitForLocalFlag(tcflag_t flag, bool wanted, Seconds timeout);
  // The window takes another size; the program gets SIGWINCH, as from a terminal emulator.
  void resize(WindowSize size);
  // A signal to the program, as another process would send it.
  void sendSignal(int signal);
  // Reads output until the program ends; killed when it has not ended within `timeout`.
  Ending waitForEnd(Seconds timeout);

  // Everything shown on the terminal so far, and the standard error so far.
  const std::string& screen() const { return screen_; }
  const std::string& errors() const { return errors_; }

 private:
  // Reads what is waiting, waiting at most `wait` for the first byte.
  void pump(std::chrono::milliseconds wait);
  // True once the program has ended; its ending is then in ending_.
  bool ended();
  // Reads what the program wrote before it ended.
  void readRest();

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int errorPipe_ = -1;
  std::optional<Ending> ending_;
  std::string screen_;
  std::string errors_;
  std::size_t searchFrom_ = 0;
};

}  // namespace transbas::e2e
