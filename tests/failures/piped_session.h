// The real transbas binary run from outside with its standard streams on pipes, driven step
// by step: answers written, output waited for, a signal or an Esc byte sent at a chosen
// moment. Output is read only while the test waits, so a program that writes much is held
// on its full output pipe until the test reads again: what it does next can be pinned to a
// point in the output. Every wait has a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace transbas::failures {

using Seconds = std::chrono::duration<double>;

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

struct Ending {
  bool exited = false;
  int status = -1;  // the exit status when exited
  int signal = 0;   // the signal that killed the program, when it did not exit
  bool timedOut = false;
};

// "exit status 2", "killed by signal 11", "timed out".
std::string describe(const Ending& ending);

class PipedSession {
 public:
  // Starts the program in `directory`. `environment` holds "NAME=VALUE" entries set on top
  // of the test's environment, from which the printer and sanitizer variables are removed;
  // a sanitizer report makes the program end with status 86.
  explicit PipedSession(const std::filesystem::path& directory,
                        const std::vector<std::string>& environment = {});
  ~PipedSession();
  PipedSession(const PipedSession&) = delete;
  PipedSession& operator=(const PipedSession&) = delete;

  void write(const std::string& bytes);
  void closeInput();
  // Reads standard output until `text` appears after the end of the last text waited for;
  // false when it has not appeared within `timeout` or the program ended without it.
  bool waitFor(const std::string& text, Seconds timeout = Seconds(60));
  void sendSignal(int signal);
  // Reads until the program closes its output, at its end; false when it has not within
  // `timeout`. The input stays open.
  bool waitForOutputEnd(Seconds timeout = Seconds(60));
  // Closes the input, reads everything until the program ends; kills it after `timeout`.
  Ending finish(Seconds timeout = Seconds(120));

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what waits on either pipe, waiting at most `waitMs` for it.
  void pump(int waitMs);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  std::size_t searchFrom_ = 0;
  bool finished_ = false;
};

// A whole run: `input` on standard input (closed after it), output collected.
struct RunResult {
  Ending ending;
  std::string out;
  std::string err;
};
RunResult runTransbas(const std::filesystem::path& directory, const std::string& input,
                      const std::vector<std::string>& environment = {});

}  // namespace transbas::failures
