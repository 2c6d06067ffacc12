// The emitter of the runnable translation: the program model to one free-form Fortran 2008
// main program that runs as the interpreter runs the BASIC program, using the run-time
// modules (basic_format, basic_runtime) that the caller puts in front of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runnable/model.h"

namespace transbas::runnable {

struct Emitted {
  std::string fortran;                  // the main program, lines ending in LF
  std::vector<Diagnostic> diagnostics;  // warnings and errors found while emitting
};

// `programName` is the Fortran name of the program (a letter, then letters, digits, '_').
Emitted emitProgram(const Program& program, std::string_view programName);

}  // namespace transbas::runnable
