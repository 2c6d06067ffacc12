// The program model of the runnable translation: a BASIC program as the interpreter reads
// it, line by line, statement by statement, with expression trees. Each statement is one
// kind with its own fields (one struct per kind, held in Stmt's variant). The parser builds
// it; the middle stage and the emitter only read it, and they name a statement by its
// position (line index, statement index, IF branch), never by its address.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <variant>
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
    kUnary,     // text: "-" or "NOT"; args: the operand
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

struct Stmt;
using Block = std::vector<Stmt>;

// --- one struct per statement kind
struct Rem {
  std::string text;  // the remark as written after REM or '
};
struct Let {
  Expr target;  // kVariable or kElement
  Expr value;
};
struct Print {
  bool toPrinter = false;      // LPRINT
  std::optional<Expr> file;    // PRINT #n: the file number
  std::optional<Expr> format;  // the format of PRINT USING
  std::vector<PrintItem> items;
};
struct Input {
  std::optional<Expr> file;  // INPUT #n: the file number (no prompt then)
  std::string prompt;
  bool questionMark = true;  // "? " follows the prompt (a ';' after it, or no prompt at all)
  bool sameLine = false;     // INPUT;: the cursor stays on the line after the answer
  std::vector<Expr> targets;
};
struct LineInput {
  std::optional<Expr> file;  // LINE INPUT #n
  std::string prompt;
  bool sameLine = false;
  Expr target;
};
struct Goto {
  int line = 0;
};
struct Gosub {
  int line = 0;
};
struct Return {
  std::optional<int> line;  // RETURN n goes on at line n
};
struct OnGoto {
  Expr selector;
  std::vector<int> lines;
};
struct OnGosub {
  Expr selector;
  std::vector<int> lines;
};
struct If {
  Expr condition;
  Block thenPart;  // THEN n is a Goto
  Block elsePart;  // ELSE n is a Goto
};
struct For {
  Expr variable;  // kVariable
  Expr start;
  Expr limit;
  std::optional<Expr> step;
};
struct Next {
  std::vector<Expr> variables;  // none for a bare NEXT; NEXT J,I has two parts
};
struct While {
  Expr condition;
};
struct Wend {};
struct Data {
  std::vector<std::string> items;  // as written, quotes removed
};
struct Read {
  std::vector<Expr> targets;
};
struct Restore {
  std::optional<int> line;
};
struct DefFn {
  std::string name;  // "FNA$"
  std::vector<std::string> params;
  Expr body;
};
struct DefType {
  Type type = Type::kSingle;
  std::array<bool, 26> letters{};  // the letters named, A to Z
};
struct Dim {
  std::vector<Expr> arrays;  // kElement, the upper bounds as args
};
struct OptionBase {
  int base = 0;
};
struct Swap {
  Expr first;
  Expr second;
};
struct Erase {
  std::vector<std::string> arrays;
};
struct End {};
struct Stop {};
struct Cls {};
struct Randomize {
  std::optional<Expr> seed;  // none: the program asks for one
};
struct MidAssign {
  Expr target;  // the string variable or element
  Expr start;
  std::optional<Expr> length;
  Expr value;
};
// --- files
// OPEN in either form: `OPEN "O", #1, F$ [, len]` (the mode a string expression) and
// `OPEN F$ FOR OUTPUT AS #1 [LEN = n]` (the mode its letter: "I", "O", "A" or "R").
struct Open {
  Expr mode;
  Expr number;
  Expr name;
  std::optional<Expr> recordLength;
};
struct Close {
  std::vector<Expr> numbers;  // none: every file
};
// WRITE [#n,] items: to the screen without a file number.
struct Write {
  std::optional<Expr> file;
  std::vector<Expr> items;
};
struct Kill {
  Expr name;
};
struct Rename {  // NAME old AS new
  Expr from;
  Expr to;
};
struct FieldPart {
  Expr width;
  Expr variable;  // a string variable
};
struct Field {
  Expr number;
  std::vector<FieldPart> parts;
};
// GET #n [, record] and PUT #n [, record] of a random file.
struct Record {
  bool put = false;
  Expr number;
  std::optional<Expr> record;
};
// LSET and RSET: the value left or right in the variable's length.
struct Justify {
  bool right = false;
  Expr target;
  Expr value;
};

// --- error traps
struct OnError {
  int line = 0;  // 0: no trap
};
struct Resume {
  enum class Kind { kAgain, kNext, kLine };  // RESUME [0], RESUME NEXT, RESUME n
  Kind kind = Kind::kAgain;
  int line = 0;
};
struct ErrorStatement {  // ERROR n
  Expr code;
};

// --- the run
struct Run {
  std::optional<int> line;  // RUN n starts at line n
};
struct Clear {};

// A statement of the screen, the graphics, sound or the machine. On the text screen of a
// pipe none shows anything; SCREEN changes the mode, and a graphics statement on the text
// screen is "Illegal function call".
struct Device {
  enum class Kind {
    kQuiet,     // COLOR, LOCATE, WIDTH, KEY, SOUND, PLAY, BEEP, POKE, OUT, CALL, PALETTE, ...
    kScreen,    // SCREEN: `args` holds its mode
    kGraphics,  // PSET, PRESET, LINE, CIRCLE, PAINT, DRAW, VIEW, WINDOW, GET and PUT of images
  };
  Kind kind = Kind::kQuiet;
  std::string keyword;  // as the interpreter names it: "LINE", "VIEW PRINT", "DEF SEG"
  // kScreen: the mode. kQuiet: the arguments of COLOR, LOCATE, WIDTH n, SOUND, KEY n, POKE and
  // OUT and PALETTE, whose ranges are checked, each with its place in the list (COLOR ,1: 1 at
  // place 1); the other statements keep none.
  std::vector<Expr> args;
  std::vector<std::size_t> places;
  bool endsInComma = false;  // "COLOR 1,": the interpreter's Missing operand
};

// A statement the interpreter would run and the translation does not (CHAIN, SHELL, ...).
struct Unsupported {
  std::string keyword;
};
// A statement the interpreter cannot read: it stops here with "Syntax error".
struct SyntaxError {
  std::string message;
};

struct Stmt {
  std::variant<Rem, Let, Print, Input, LineInput, Goto, Gosub, Return, OnGoto, OnGosub, If, For,
               Next, While, Wend, Data, Read, Restore, DefFn, DefType, Dim, OptionBase, Swap, Erase,
               End, Stop, Cls, Randomize, MidAssign, Open, Close, Write, Kill, Rename, Field,
               Record, Justify, OnError, Resume, ErrorStatement, Run, Clear, Device, Unsupported,
               SyntaxError>
      op;

  template <typename T>
  const T* as() const {
    return std::get_if<T>(&op);
  }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(op);
  }
};

struct Line {
  int number = 0;      // the BASIC line number
  int physical = 0;    // 1-based line of the source file
  std::string source;  // the line as written, for the comment above its Fortran
  Block stmts;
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

// Calls `f` on each expression a statement evaluates itself (targets included), not on
// those of an IF's branches.
void forEachExpression(const Stmt& s, const std::function<void(const Expr&)>& f);

// The BASIC name of a statement's kind ("PRINT", "ON-GOSUB", "LINE-INPUT").
const char* kindName(const Stmt& stmt);

// A compact text of an expression ("(+ A (* B 2%))") and of a statement list, for tests and
// debugging.
std::string dump(const Expr& expr);
std::string dump(const Block& stmts);

}  // namespace transbas::runnable
