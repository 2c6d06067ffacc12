// The one place that spells numbers and types in Fortran: declarations, initial values,
// literals and the conversions between BASIC's types. Everything else writes operators and
// calls, so another representation of the numbers changes these functions only.
//
// Two representations: Fortran's own REAL(4) and REAL(8) (fast, plain Fortran, the last digit
// now and then not the interpreter's), or, exact, the interpreter's own single and double
// (module basic_exact: the same bits as the interpreter, operator for operator). The program
// text is the same in both apart from what is written here: the types declared, the literals
// (an exact program reads each one at its start as the interpreter reads it, into a constant)
// and the names of the conversions.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runnable/model.h"

namespace transbas::runnable {

class Names;

// A piece of Fortran expression with its BASIC type and its Fortran precedence.
struct Code {
  std::string text;
  Type type = Type::kSingle;
  int prec = 10;
  // The text VAL reads, when this is a bare VAL: VAL gives a double for a long number and a
  // single otherwise, so where a double is wanted or the value is shown, the run time decides.
  std::string valOf = {};
  // A numeric constant (a literal, perhaps negated or converted) as a Fortran literal of its
  // type ("5.0", "-2"), by which the translation knows its value and sign at once; empty for
  // anything else. The same in both representations, whatever `text` is.
  std::string constant = {};
};

// Fortran precedences, loosest first.
enum Prec { kEqv = 1, kOr, kAnd, kNot, kRel, kConcat, kAdd, kMul, kPow, kAtom = 10 };

// `code` as an operand of an operator of precedence `minPrec`: in parentheses when looser.
std::string wrap(Code&& code, int minPrec);

// The negation of a condition: a comparison turned round (`A < B` to `A >= B`, exact since
// BASIC's numbers are never NaN), a `.not.` taken off, or one put in front.
std::string negated(const Code& condition);

// Whether `code` is a numeric constant, and its value (0 for anything else).
bool isConstant(const Code& code);
double constantValue(const Code& code);

// A TypeMismatch: a string where a number is wanted or the other way round.
struct TypeMismatch {};

// A single or double result kept in a variable takes the interpreter's range: beyond it
// "Overflow" and the largest value, below its smallest value 0 (rt_in_range). `value` before
// it was converted to the variable's type: a constant, a variable and an integer are in range
// already.
std::string inRange(const Code& value, const Code& converted);

// Whether a literal lies beyond the interpreter's range (it reads as the largest value, with
// "Overflow" when the program is loaded): beyond the largest value of the literal's own type
// once rounded to its bits, as the interpreter reads it, in both modes (1.701412E+38 is
// beyond the largest single, 2^127 less a unit of its 24th bit).
bool beyondRange(const Expr& e);

class Numbers {
 public:
  // `names` makes up the names of an exact program's constants; borrowed for the lifetime.
  Numbers(Names& names, bool exact) : names_(names), exact_(exact) {}

  bool exact() const { return exact_; }

  // The run-time module the program uses.
  std::string runtimeModule() const;

  // The type of a declaration ("real(4)"), and of an array element.
  std::string declaredType(Type t) const;
  std::string declaredElementType(Type t) const;
  // The value a variable or array element starts with ("0.0", "''", "rt_string_t('')").
  std::string initialValue(Type t, bool element) const;

  // A numeric literal as the lexer read it (no suffix; its type given).
  Code literal(const std::string& written, Type type);
  // An integer as a constant of type `t` (5 as 5.0 or 5.0d0).
  Code integerLiteral(long value, Type t);

  // `code` converted to `t`: to an integer it is rounded as the interpreter rounds, an
  // "Overflow" naming `line` (its text) beyond the 16-bit range; a relation becomes -1 or 0;
  // a number becomes a relation by /= 0. A string to a number or back is a TypeMismatch.
  Code convert(Code code, Type t, const std::string& line);

  // What the program does at its start before its first statement (an exact program: the
  // run-time's start and its constants made), and the constants' declarations (type, name).
  std::vector<std::string> startStatements() const;
  std::vector<std::pair<std::string, std::string>> constantDeclarations() const;

 private:
  // The constant of `t` that the BASIC text `written` reads as (exact): its name, made once.
  std::string constantNamed(const std::string& written, Type t);
  Code real(const Code& c, Type t);

  Names& names_;
  bool exact_;
  struct Constant {
    std::string name;
    std::string written;
    Type type;
  };
  std::map<std::pair<Type, std::string>, std::size_t> constantIndex_;
  std::vector<Constant> constants_;  // in the order first written
};

}  // namespace transbas::runnable
