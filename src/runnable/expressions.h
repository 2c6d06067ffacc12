// BASIC expressions to Fortran expressions, with the interpreter's types: integers, singles,
// doubles and strings, relations that are -1 or 0, the run-time helpers where Fortran's
// operators differ (integer division, MOD, division by zero, ^, string comparison).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "runnable/model.h"
#include "runnable/names.h"
#include "runnable/numbers.h"

namespace transbas::runnable {

// Where diagnostics go, with the source line they are about.
class Diagnostics {
 public:
  void setPhysical(int physical) { physical_ = physical; }
  // While muted nothing is kept: a statement written again says nothing new.
  void setMuted(bool muted) { muted_ = muted; }
  void warn(std::string message) { add(Diagnostic::Severity::kWarning, std::move(message)); }
  void error(std::string message) { add(Diagnostic::Severity::kError, std::move(message)); }
  const std::vector<Diagnostic>& all() const { return all_; }

 private:
  void add(Diagnostic::Severity severity, std::string message) {
    if (!muted_) all_.push_back({severity, physical_, std::move(message)});
  }
  int physical_ = 0;
  bool muted_ = false;
  std::vector<Diagnostic> all_;
};

// A user function called that no DEF defines: the statement stops with the run-time error.
struct UndefinedFunction {};
// An array used with another number of subscripts than its first use: the statement stops
// with "Subscript out of range", as in the interpreter.
struct SubscriptCount {};

class Expressions {
 public:
  // Borrows all three for its lifetime.
  Expressions(const Names& names, Numbers& numbers, Diagnostics& diagnostics)
      : names_(names), numbers_(numbers), diagnostics_(diagnostics) {}

  // How the program's numbers are spelled.
  Numbers& numbers() { return numbers_; }

  // The BASIC line being written, for the run-time errors that name it.
  void setLine(int number) { line_ = std::to_string(number); }
  const std::string& line() const { return line_; }
  // In a program with an error trap, stores go through rt_set (a failed statement keeps its
  // variable).
  void setTrapping(bool trapping) { trapping_ = trapping; }
  bool trapping() const { return trapping_; }
  // Inside a DEF FN body its parameters hide the program's variables; the line of the
  // calling statement is the function's `fn_line` argument.
  void enterFunction(const Function& f);
  void leaveFunction();
  // Whether calls of `f` pass their line (its body reports errors).
  bool takesLine(const Function& f) const { return takingLine_.count(f.fortran) != 0; }
  void setTakesLine(const Function& f) { takingLine_.insert(f.fortran); }

  // Each may throw TypeMismatch or UndefinedFunction.
  Code value(const Expr& e);
  Code numeric(const Expr& e);    // a number (a relation becomes -1 or 0)
  Code numericOf(Code c);         // the same of a value written
  Code string(const Expr& e);     // a string
  Code condition(const Expr& e);  // a Fortran logical
  Code integer(const Expr& e);    // rounded to an integer, Overflow naming the line
  Code as(Code code, Type t);     // to `t`, integers rounded with the line
  Code at(const Expr& e, Type t) { return as(value(e), t); }
  // A variable or element to assign: its Fortran text and type.
  Code target(const Expr& e);
  // Whether the value of `e` comes without a run-time call that could stop the program or
  // say something: literals, variables, and + - * and the relations of them. Such a value may
  // be worked out before what comes ahead of it in the statement has been done.
  bool quiet(const Expr& e);

 private:
  Code number(const Expr& e);
  Code variable(const Expr& e);
  bool isParameter(const Expr& e) const;  // a parameter of the DEF FN being written
  Code element(const Expr& e);
  Code unary(const Expr& e);
  Code binary(const Expr& e);
  Code combine(const std::string& op, Code&& left, Code right);
  Code logic(const std::string& op, Code left, Code right);
  Code function(const Expr& e);
  Code fnCall(const Expr& e);
  Code toInt(Code c);
  bool isString(const Expr& e);
  void numericOperands(Code& left, Code& right);

  const Names& names_;
  Numbers& numbers_;
  Diagnostics& diagnostics_;
  std::string line_ = "0";
  const Function* function_ = nullptr;  // the DEF FN whose body is written
  std::set<std::string> takingLine_;
  bool trapping_ = false;
};

}  // namespace transbas::runnable
