// The two ways a stage leaves its work at once: the Esc abort and the run-time error.
#pragma once

#include <exception>
#include <string>

namespace transbas {

// What failed. The user-facing wording of each kind lives in errors.cc, nowhere else.
enum class ErrorKind {
  kIllegalFunctionCall,  // a text cut or search that a malformed statement made invalid
  kFileNotFound,
  kPathNotFound,
  kIsDirectory,
  kPermissionDenied,
  kReadFault,
  kDiskFull,
  kWriteFault,
  kDeviceUnavailable,  // the printer cannot be opened
  kDeviceFault,        // the printer cannot be written
  kSameFile,           // a file about to be created is one the run reads
  kLabelTableFull,
  kSubroutineTableFull,
  kLoopTableFull,
  kTooManyPreLines,
  kTooManyPostLines,
  kIfNestedTooDeeply,
};

// A run-time error. `subject` names the file or device; the stage that catches the error
// adds the structured line it was working on (`lineText`, `lineIndex` counted from 1).
struct RunError : std::exception {
  explicit RunError(ErrorKind k, std::string s = {}, std::string d = {})
      : kind(k), subject(std::move(s)), detail(std::move(d)) {}
  const char* what() const noexcept override { return "transbas run-time error"; }

  ErrorKind kind;
  std::string subject;
  std::string detail;  // the system's own words, such as strerror's
  std::string lineText;
  std::string fileName;
  long lineIndex = 0;
};

// Esc was taken at a polling point: the stage goes to its end sequence.
struct AbortRequested {};

// SIGINT or SIGTERM arrived: files are closed, the terminal restored, and the run ends.
struct Interrupted {
  int signal;
};

// The one-line fatal report for the user, without line end, e.g.
// File not found: "PROG.BAS"
std::string describeError(const RunError& error);

// Attaches the structured line being worked on, unless a deeper handler already did.
void attachLine(RunError& error, const std::string& fileName, long lineIndex,
                const std::string& lineText);

}  // namespace transbas
