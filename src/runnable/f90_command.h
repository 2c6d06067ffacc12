// The --f90 command: BASIC files to Fortran 2008 programs that run as the interpreter runs
// them, each file holding the run-time modules it needs, so that `gfortran NAME.F90` builds
// it with nothing else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace transbas::runnable {

// Translates each FILE to OUTDIR/NAME.F90 (NAME: the base name in upper case, as for .FOR);
// diagnostics "prog.bas:LINE: error: ..." / "warning: ..." on standard error; returns the
// worst status (0 ok, 2 a file failed). A file with syntax errors is still written: the
// faulty lines stop the program with "Syntax error" when reached, as in the interpreter.
int runF90Command(const std::vector<std::string>& files, const std::string& outputDir, bool quiet);

// The whole Fortran text for one BASIC source (the run-time modules, then the program), and
// the diagnostics as they would be printed for `sourceName`.
struct F90Translation {
  std::string fortran;
  std::vector<std::string> messages;  // "prog.bas:12: warning: SOUND is not supported"
  bool failed = false;                // an error among the messages
};
F90Translation translateToF90(std::string_view source, std::string_view sourceName,
                              std::string_view programName);

// The run-time modules' Fortran text, embedded at build time.
std::string_view runtimeSource();

// NAME of NAME.F90 for a source path: the base name without its extension, in upper case.
std::string f90BaseName(std::string_view path);

}  // namespace transbas::runnable
