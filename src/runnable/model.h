// The program model of the runnable translation: a BASIC program as the interpreter reads
// it, line by line, statement by statement, with expression trees. The parser builds it, the
// checks and the emitter only read it.
#pragma once

#include <string>
#include <vector>

namespace transbas::runnable {

// The value types of BASIC; kLogical is an intermediate only (a relation before it becomes
// -1 or 0), never the type of a variable.
enum class Type { kInteger, kSingle, kDouble, kString, kLogical };

struct Expr {
  enum class Kind {
    kNumber,    // text: the literal as written (no suffix), type: its type
    kString,    // text: the characters between the quotes
    kVariable,  // text: the name with its suffix, as written ("A$", "I%", "X")
    kElement,   // text: the array name with suffix; args: the subscripts
    kFunction,  // text: the keyword ("LEFT$", "RND"); args: the arguments
    kFnCall,    // text: the user function name ("FNA$"); args: the arguments
    kUnary,     // text: "-", "+" or "NOT"; args: the operand
    kBinary,    // text: the operator ("+", "<=", "AND", "MOD", "\\"); args: both operands
  };
  Kind kind = Kind::kNumber;
  std::string text;
  Type type = Type::kSingle;  // for kNumber only
  std::vector<Expr> args;
};

struct PrintItem {
  enum class Kind { kValue, kSemicolon, kComma };
  Kind kind = Kind::kValue;
  Expr value;  // kValue only; TAB(n) and SPC(n) are kFunction values
};

enum class StmtKind {
  kRem,        // text: the remark
  kLet,        // targets[0] = exprs[0]
  kPrint,      // items; flag: LPRINT; exprs[0]: the USING format when using
  kInput,      // text: the prompt; flag: "? " follows the prompt; targets
  kLineInput,  // text: the prompt; targets[0]
  kGoto,       // lines[0]
  kGosub,      // lines[0]
  kReturn,     // lines: the RETURN line, when given
  kOnGoto,     // exprs[0]: the selector; lines
  kOnGosub,    // exprs[0]: the selector; lines
  kIf,         // exprs[0]: the condition; thenPart, elsePart (GOTO n for a line number)
  kFor,        // targets[0]: the variable; exprs: start, limit [, step]
  kNext,       // targets: the variables, none for a bare NEXT
  kWhile,      // exprs[0]
  kWend,
  kData,        // data: the items as written, quotes removed
  kRead,        // targets
  kRestore,     // lines: the line, when given
  kDefFn,       // text: the function name; params; exprs[0]: the body
  kDefType,     // text: "INT", "SNG", "DBL" or "STR"; letters: the 26 flags
  kDim,         // targets: kElement with the upper bounds as args
  kOptionBase,  // exprs[0]: 0 or 1
  kSwap,        // targets[0], targets[1]
  kErase,       // names: the array names
  kEnd,
  kStop,
  kCls,
  kRandomize,    // exprs: the seed, when given
  kMidAssign,    // targets[0]: the string; exprs: start [, length], value (last)
  kUnsupported,  // text: the keyword the interpreter would run and we cannot
  kSyntaxError,  // text: what is wrong; the interpreter stops here with "Syntax error"
};

struct Stmt {
  StmtKind kind = StmtKind::kRem;
  std::string text;
  bool flag = false;
  bool sameLine = false;  // INPUT; and LINE INPUT;: the cursor stays after the answer
  std::vector<Expr> exprs;
  std::vector<Expr> targets;
  std::vector<int> lines;
  std::vector<PrintItem> items;
  std::vector<Stmt> thenPart;
  std::vector<Stmt> elsePart;
  std::vector<std::string> params;
  std::vector<std::string> names;
  std::vector<std::string> data;
  std::vector<bool> letters;
};

struct Line {
  int number = 0;      // the BASIC line number
  int physical = 0;    // 1-based line of the source file
  std::string source;  // the line as written, for the comment above its Fortran
  std::vector<Stmt> stmts;
};

struct Diagnostic {
  enum class Severity { kError, kWarning };
  Severity severity = Severity::kError;
  int physical = 0;
  std::string message;
};

// Lines in the interpreter's order (by number; a later line replaces an earlier one with the
// same number).
struct Program {
  std::vector<Line> lines;
  // A line without a number: the interpreter refuses to load such a file.
  bool directStatement = false;
};

// A compact text of an expression ("(+ A (* B 2))") and of a statement list, for tests and
// debugging.
std::string dump(const Expr& expr);
std::string dump(const std::vector<Stmt>& stmts);

}  // namespace transbas::runnable
