// The statements that go on with the statement after them (LET, PRINT, INPUT, READ, DIM,
// ...), each written as its Fortran, and the pieces of code that the layouts put around
// their jumps (an IF's test, a FOR's bounds, an ON's selector). Where the program goes on is
// the layouts' business.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "runnable/expressions.h"
#include "runnable/fortran_text.h"
#include "runnable/model.h"

namespace transbas::runnable {

// What a statement is written with; all borrowed.
struct Writer {
  Expressions& x;
  FortranOut& out;
  Diagnostics& diagnostics;
  const Names& names;
  // DIM: the arrays that may be made already when it runs (the others need no look).
  std::set<std::string> perhapsMade;
};

// Writes what `body` writes, or nothing when it finds the statement cannot run (a type
// mismatch, an undefined function, an array's subscript count): then the message of the
// run-time error the statement stops with.
template <typename Body>
std::optional<std::string> attempt(Writer& w, Body body) {
  FortranOut scratch(w.out.depth(), w.out.keeps());
  Writer inner{w.x, scratch, w.diagnostics, w.names, w.perhapsMade};
  try {
    body(inner);
  } catch (const TypeMismatch&) {
    w.diagnostics.error("type mismatch");
    return std::string("Type mismatch");
  } catch (const UndefinedFunction&) {
    return std::string("Undefined user function");
  } catch (const SubscriptCount&) {
    return std::string("Subscript out of range");
  }
  w.out.append(std::move(scratch));
  return std::nullopt;
}

// `call rt_error(message, line)`.
void writeRunError(Writer& w, const std::string& message);

// A statement that goes on with the next one, or the error it stops with (then nothing is
// written: the caller writes the error). False for the statements that change where the
// program goes on (GOTO, IF, FOR, NEXT, GOSUB, RETURN, ON, WHILE, WEND, END, STOP, a
// syntax error): `isSimple` tells them apart.
bool isSimple(const Stmt& s);
std::optional<std::string> writeSimple(Writer& w, const Stmt& s);

// PRINT, INPUT and LINE INPUT (input_output.cc).
void writePrint(Writer& w, const Print& s);
void writeInput(Writer& w, const Input& s);
void writeLineInput(Writer& w, const LineInput& s);
// After a store to `target`: a variable a FIELD names is no longer tied to its record.
void untie(Writer& w, const Expr& target);
// `target = value`, through rt_let for an element of a string array.
void writeStore(Writer& w, const std::string& target, const std::string& value);

}  // namespace transbas::runnable
