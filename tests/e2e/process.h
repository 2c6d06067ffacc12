// Runs the real transbas binary from outside: with piped standard streams, or on a
// pseudo-terminal that the test types into. Every wait has a deadline, so a program that
// hangs fails its test instead of stopping the suite.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace transbas::e2e {

using Seconds = std::chrono::duration<double>;

// Paths given by the build: the program under test, its examples, the fixtures, the corpus
// (empty when there is none) and a place for the output of a failing comparison.
std::filesystem::path programPath();
std::filesystem::path examplePath(const std::string& name);
std::filesystem::path fixturePath(const std::string& name);
std::filesystem::path corpusDirectory();
std::filesystem::path actualOutputPath(const std::string& name);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Settings for one child process. `environment` entries "NAME=VALUE" set a variable and a
// bare "NAME" removes it; they apply on top of the test's own environment, from which the
// printer, colour and terminal variables have been removed and to which sanitizer options
// have been added that make any sanitizer report end the run.
struct ChildOptions {
  std::filesystem::path directory;
  std::vector<std::string> environment;
};

// The end of a child process.
struct Ending {
  bool exited = false;
  int exitStatus = -1;
  int signal = 0;
  bool timedOut = false;
};

// "exit status 2", "killed by signal 11", "timed out".
std::string describe(const Ending& ending);

// True when the standard error text holds a sanitizer report.
bool hasSanitizerReport(const std::string& errors);

struct PipedRun {
  Ending ending;
  std::string out;
  std::string err;
};

// Runs the program with `input` as its standard input (closed after the last byte) and
// collects standard output and standard error. The child is killed after `timeout`.
PipedRun runPiped(const ChildOptions& options, const std::string& input, Seconds timeout);

// The program on a pseudo-terminal of 80 by 25 characters, its standard error on a pipe of
// its own. The terminal is kept open on this side too, so its mode can be read after the
// program has ended.
class TerminalSession {
 public:
  explicit TerminalSession(const ChildOptions& options);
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
