// A recursive-descent parser over the tokens of one line. Expressions follow the
// interpreter's precedence, loosest first: IMP, EQV, XOR, OR, AND, NOT, relations, + -, MOD,
// \, * /, unary minus, ^. A line it cannot read throws a Fault, caught once per line.
//
// The trees it builds are walked by recursion in every later stage, so their depth is bounded
// here (kMaxNesting): a line nested deeper, by parentheses, functions, signs, chains of
// operators or IFs inside IFs, is refused as it is read, before the parser's own recursion
// or the tree grows past the bound. Each node is built once, its operands moved into it, so
// a line takes time in proportion to its length.
#include "runnable/parser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>

#include "runnable/builtins.h"
#include "runnable/lexer.h"

namespace transbas::runnable {
namespace {

// A line the parser cannot read: thrown, and caught once per line.
struct Fault {
  std::string message;
};

using Kind = Token::Kind;

// The deepest a line may nest (see the top of the file). A line of the interpreter holds at
// most 255 characters, and each level takes at least one, so no line it reads is refused.
constexpr int kMaxNesting = 255;
// The most subscripts an array may have: the rank of a Fortran array.
constexpr std::size_t kMaxDimensions = 15;

template <typename T>
Stmt make(T op) {
  return Stmt{std::move(op)};
}

// Statements that the interpreter runs and that have no counterpart in the compiled program.
const std::vector<std::string>& unsupportedStatements() {
  static const std::vector<std::string> words = {
      "BEEP",   "BLOAD",   "BSAVE", "CALL",  "CHAIN",  "CHDIR",  "CIRCLE", "CLOSE",  "COLOR",
      "COM",    "COMMON",  "CONT",  "DRAW",  "FIELD",  "FILES",  "GET",    "KEY",    "KILL",
      "LOCATE", "LSET",    "MKDIR", "NAME",  "OPEN",   "OUT",    "PAINT",  "PLAY",   "POKE",
      "PRESET", "PSET",    "PUT",   "RESET", "RESUME", "RMDIR",  "RSET",   "SCREEN", "SHELL",
      "SOUND",  "TROFF",   "TRON",  "WAIT",  "WIDTH",  "WINDOW", "WRITE",  "ERROR",  "LLIST",
      "LIST",   "LOAD",    "SAVE",  "MERGE", "NEW",    "RUN",    "DELETE", "EDIT",   "AUTO",
      "RENUM",  "ENVIRON", "IOCTL", "CLEAR",
  };
  return words;
}

class LineParser {
 public:
  explicit LineParser(std::string_view text) : tokens_(tokenize(text)) {}

  // The statements of the line; on a fault, those before it are in `stmts` (the interpreter
  // runs them before it stops).
  void statements(std::vector<Stmt>& stmts) {
    while (true) {
      while (isSymbol(":")) next();
      if (peek().kind == Kind::kEnd) break;
      stmts.push_back(statement());
      if (peek().kind == Kind::kEnd) break;
      if (isKeyword("THEN") && takesThenAsColon(stmts.back())) {
        // IFX=1THEN PRINT "Y" is the assignment IFX=1, and the interpreter goes on after
        // its THEN as after a colon.
        next();
        continue;
      }
      if (isKeyword("ELSE")) {
        // An ELSE without its IF is skipped by the interpreter with the rest of the line.
        break;
      }
      if (peek().kind == Kind::kRemark) continue;  // PRINT X ' a remark
      expectSymbol(":");
    }
  }

  // The name the line failed at, or the one just before it, when it begins with a keyword
  // (FORI=1TO9 fails at TO9): the interpreter reads such words as names too.
  std::string gluedName() const {
    for (std::size_t back = 0; back < 2 && back <= pos_; ++back) {
      const Token& token = tokens_[pos_ - back];
      if (token.kind == Kind::kName && !keywordBeginning(token.text).empty()) return token.text;
    }
    return "";
  }

 private:
  static bool takesThenAsColon(const Stmt& s) {
    return s.is<Let>() || s.is<Swap>() || s.is<Read>() || s.is<Dim>();
  }

  // --- tokens
  const Token& peek(std::size_t ahead = 0) const {
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
  }
  const Token& next() {
    const Token& token = peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return token;
  }
  bool isSymbol(std::string_view s, std::size_t ahead = 0) const {
    return peek(ahead).kind == Kind::kSymbol && peek(ahead).text == s;
  }
  bool isKeyword(std::string_view s, std::size_t ahead = 0) const {
    return peek(ahead).kind == Kind::kKeyword && peek(ahead).text == s;
  }
  bool acceptSymbol(std::string_view s) {
    if (!isSymbol(s)) return false;
    next();
    return true;
  }
  bool acceptKeyword(std::string_view s) {
    if (!isKeyword(s)) return false;
    next();
    return true;
  }
  [[noreturn]] void fail(const std::string& what) const {
    const Token& token = peek();
    std::string found = token.kind == Kind::kEnd      ? "the end of the line"
                        : token.kind == Kind::kString ? "\"" + token.text + "\""
                                                      : "'" + token.text + "'";
    throw Fault{"expected " + what + ", found " + found};
  }
  void expectSymbol(std::string_view s) {
    if (!acceptSymbol(s)) fail("'" + std::string(s) + "'");
  }
  void expectKeyword(std::string_view s) {
    if (!acceptKeyword(s)) fail(std::string(s));
  }
  bool atStatementEnd() const {
    return peek().kind == Kind::kEnd || peek().kind == Kind::kRemark || isSymbol(":") ||
           isKeyword("ELSE");
  }

  int lineNumber() {
    if (peek().kind != Kind::kNumber || peek().type == Type::kDouble ||
        peek().text.find_first_not_of("0123456789") != std::string::npos)
      fail("a line number");
    long value = std::strtol(next().text.c_str(), nullptr, 10);
    if (value > 65529) throw Fault{"line number " + std::to_string(value) + " out of range"};
    return static_cast<int>(value);
  }

  // --- statements
  Stmt statement() {
    Nesting nesting(*this);
    ++statements_;
    Stmt s = statementBody();
    --statements_;
    return s;
  }

  Stmt statementBody() {
    const Token& token = peek();
    if (token.kind == Kind::kName) return assignment();
    if (token.kind == Kind::kRemark) return make(Rem{next().text});
    if (token.kind != Kind::kKeyword) fail("a statement");
    std::string word = token.text;
    if (word == "LET") {
      next();
      return assignment();
    }
    if (word == "MID$") return midAssignment();
    if (word == "PRINT" || word == "LPRINT") return print();
    next();
    if (word == "REM") return make(Rem{next().text});
    if (word == "INPUT") return input();
    if (word == "LINE" && isKeyword("INPUT")) return lineInput();
    if (Stmt device; deviceStatement(word, device)) return device;
    if (word == "GOTO") return make(Goto{lineNumber()});
    if (word == "GOSUB") return make(Gosub{lineNumber()});
    if (word == "RETURN") {
      Return s;
      if (!atStatementEnd()) s.line = lineNumber();
      return make(s);
    }
    if (word == "ON") return on();
    if (word == "IF") return ifStatement();
    if (word == "FOR") return forStatement();
    if (word == "NEXT") {
      Next s;
      if (!atStatementEnd()) {
        do s.variables.push_back(variable());
        while (acceptSymbol(","));
      }
      return make(std::move(s));
    }
    if (word == "WHILE") return make(While{expression()});
    if (word == "WEND") return make(Wend{});
    if (word == "DATA") return make(Data{splitData(next().text)});
    if (word == "READ") {
      Read s;
      do s.targets.push_back(lvalue());
      while (acceptSymbol(","));
      return make(std::move(s));
    }
    if (word == "RESTORE") {
      Restore s;
      if (!atStatementEnd()) s.line = lineNumber();
      return make(s);
    }
    if (word == "DEF") return def();
    if (word == "DEFINT") return defType(Type::kInteger);
    if (word == "DEFSNG") return defType(Type::kSingle);
    if (word == "DEFDBL") return defType(Type::kDouble);
    if (word == "DEFSTR") return defType(Type::kString);
    if (word == "DIM") return dim();
    if (word == "OPTION") return optionBase();
    if (word == "SWAP") {
      Swap s;
      s.first = lvalue();
      expectSymbol(",");
      s.second = lvalue();
      return make(std::move(s));
    }
    if (word == "ERASE") {
      Erase s;
      do {
        if (peek().kind != Kind::kName) fail("an array name");
        s.arrays.push_back(next().text);
      } while (acceptSymbol(","));
      return make(std::move(s));
    }
    if (word == "END" || word == "SYSTEM") return make(End{});
    if (word == "STOP") return make(Stop{});
    if (word == "CLS") return make(Cls{});
    if (word == "RANDOMIZE") {
      Randomize s;
      if (!atStatementEnd()) s.seed = expression();
      return make(std::move(s));
    }
    if (word == "RESUME") {
      Resume s;
      if (acceptKeyword("NEXT")) {
        s.kind = Resume::Kind::kNext;
      } else if (!atStatementEnd()) {
        s.line = lineNumber();
        if (s.line) s.kind = Resume::Kind::kLine;
      }
      return make(s);
    }
    if (word == "ERROR") return make(ErrorStatement{expression()});
    if (word == "RUN" && (atStatementEnd() || peek().kind == Kind::kNumber)) {
      Run s;
      if (!atStatementEnd()) s.line = lineNumber();
      return make(s);
    }
    if (word == "CLEAR") {
      while (!atStatementEnd()) next();  // the sizes of memory it may name mean nothing here
      return make(Clear{});
    }
    if (word == "OPEN") return open();
    if (word == "CLOSE") {
      Close s;
      if (!atStatementEnd()) {
        do s.numbers.push_back(fileNumber());
        while (acceptSymbol(","));
      }
      return make(std::move(s));
    }
    if (word == "WRITE") {
      Write s;
      if (acceptSymbol("#")) {
        s.file = expression();
        if (!atStatementEnd()) expectSymbol(",");
      }
      if (!atStatementEnd()) {
        do s.items.push_back(expression());
        while (acceptSymbol(",") || acceptSymbol(";"));
      }
      return make(std::move(s));
    }
    if (word == "KILL") return make(Kill{expression()});
    if (word == "NAME") {
      Rename s;
      s.from = expression();
      expectKeyword("AS");
      s.to = expression();
      return make(std::move(s));
    }
    if (word == "FIELD") return field();
    if ((word == "GET" || word == "PUT") && !isSymbol("(")) {
      Record s;
      s.put = word == "PUT";
      s.number = fileNumber();
      if (acceptSymbol(",")) s.record = expression();
      return make(std::move(s));
    }
    if (word == "LSET" || word == "RSET") {
      Justify s;
      s.right = word == "RSET";
      s.target = lvalue();
      expectSymbol("=");
      s.value = expression();
      return make(std::move(s));
    }
    const auto& unsupported = unsupportedStatements();
    if (std::find(unsupported.begin(), unsupported.end(), word) != unsupported.end())
      return skipped(word);
    --pos_;
    fail("a statement");
  }

  // The statements of the screen, graphics, sound and the machine, their arguments passed
  // over; SCREEN keeps its mode. False for any other word.
  bool deviceStatement(const std::string& word, Stmt& out) {
    static const std::vector<std::string> quiet = {"BEEP",   "CALL",  "COLOR",   "KEY",
                                                   "LOCATE", "OUT",   "PALETTE", "PLAY",
                                                   "POKE",   "SOUND", "WIDTH"};
    static const std::vector<std::string> graphics = {"PSET", "PRESET", "LINE", "CIRCLE", "PAINT",
                                                      "DRAW", "WINDOW", "VIEW", "GET",    "PUT"};
    auto in = [&](const std::vector<std::string>& words) {
      return std::find(words.begin(), words.end(), word) != words.end();
    };
    if ((word == "GET" || word == "PUT") && !isSymbol("(")) return false;  // a file's record
    Device d;
    d.keyword = word;
    if (word == "SCREEN") {
      d.kind = Device::Kind::kScreen;
      if (!atStatementEnd() && !isSymbol(",")) d.args.push_back(expression());
    } else if (word == "VIEW" && isKeyword("PRINT")) {
      d.keyword = "VIEW PRINT";
    } else if (in(graphics)) {
      d.kind = Device::Kind::kGraphics;
    } else if (!in(quiet)) {
      return false;
    } else if (rangesChecked(word)) {
      arguments(d);
    }
    while (!atStatementEnd()) next();
    out = make(std::move(d));
    return true;
  }

  // The quiet statements whose arguments the interpreter checks, in the forms that take
  // numbers: not WIDTH #f / WIDTH "device" / WIDTH LPRINT, KEY ON / KEY (n), PALETTE USING.
  bool rangesChecked(const std::string& word) const {
    if (word == "COLOR" || word == "LOCATE" || word == "SOUND" || word == "POKE" || word == "OUT")
      return true;
    if (word == "WIDTH")
      return !isSymbol("#") && peek().kind != Kind::kString && !isKeyword("LPRINT");
    if (word == "PALETTE") return !isKeyword("USING");
    if (word == "KEY")
      return !isSymbol("(") && !isKeyword("ON") && !isKeyword("OFF") && !isKeyword("LIST") &&
             !isKeyword("STOP");
    return false;
  }

  // A list of arguments, any of them left out ("COLOR ,1").
  void arguments(Device& d) {
    std::size_t place = 0;
    while (!atStatementEnd()) {
      if (!isSymbol(",")) {
        d.args.push_back(expression());
        d.places.push_back(place);
        if (atStatementEnd()) return;
      }
      expectSymbol(",");
      ++place;
      d.endsInComma = atStatementEnd();
    }
  }

  // A file number, its # optional.
  Expr fileNumber() {
    acceptSymbol("#");
    return expression();
  }

  // OPEN mode, #n, name [, length] or OPEN name [FOR mode] AS #n [LEN = length]; the second
  // form's mode becomes the letter the first form gives.
  Stmt open() {
    Open s;
    Expr first = expression();
    if (acceptSymbol(",")) {
      s.mode = std::move(first);
      s.number = fileNumber();
      expectSymbol(",");
      s.name = expression();
      if (acceptSymbol(",")) s.recordLength = expression();
      return make(std::move(s));
    }
    s.name = std::move(first);
    std::string letter = "R";
    if (acceptKeyword("FOR")) {
      static const std::map<std::string, std::string> modes = {
          {"INPUT", "I"}, {"OUTPUT", "O"}, {"APPEND", "A"}, {"RANDOM", "R"}};
      auto found = modes.find(peek().text);
      if (found == modes.end()) fail("INPUT, OUTPUT, APPEND or RANDOM");
      letter = found->second;
      next();
    }
    s.mode = Expr{Expr::Kind::kString, letter, Type::kSingle, {}};
    expectKeyword("AS");
    s.number = fileNumber();
    if (acceptKeyword("LEN")) {
      expectSymbol("=");
      s.recordLength = expression();
    }
    return make(std::move(s));
  }

  // FIELD #n, width AS variable, ...
  Stmt field() {
    Field s;
    s.number = fileNumber();
    while (acceptSymbol(",")) {
      FieldPart part;
      part.width = expression();
      expectKeyword("AS");
      part.variable = variable();
      s.parts.push_back(std::move(part));
    }
    return make(std::move(s));
  }

  // A statement that is not translated: its arguments are skipped up to the next ':' or ELSE.
  Stmt skipped(std::string keyword) {
    while (!atStatementEnd()) next();
    return make(Unsupported{std::move(keyword)});
  }

  Stmt assignment() {
    Let s;
    s.target = lvalue();
    expectSymbol("=");
    s.value = expression();
    return make(std::move(s));
  }

  Stmt midAssignment() {
    next();
    MidAssign s;
    expectSymbol("(");
    s.target = lvalue();
    expectSymbol(",");
    s.start = expression();
    if (acceptSymbol(",")) s.length = expression();
    expectSymbol(")");
    expectSymbol("=");
    s.value = expression();
    return make(std::move(s));
  }

  Stmt print() {
    Print s;
    s.toPrinter = next().text == "LPRINT";
    if (!s.toPrinter && acceptSymbol("#")) {
      s.file = expression();
      if (!atStatementEnd()) expectSymbol(",");
    }
    if (acceptKeyword("USING")) {
      s.format = expression();
      if (!acceptSymbol(";")) expectSymbol(",");
    }
    while (!atStatementEnd()) {
      if (acceptSymbol(";")) {
        s.items.push_back(PrintItem{PrintItem::Kind::kSemicolon, {}});
      } else if (acceptSymbol(",")) {
        s.items.push_back(PrintItem{PrintItem::Kind::kComma, {}});
      } else {
        s.items.push_back(PrintItem{PrintItem::Kind::kValue, expression()});
      }
    }
    return make(std::move(s));
  }

  Stmt input() {
    Input s;
    if (acceptSymbol("#")) {
      s.file = expression();
      s.questionMark = false;
      expectSymbol(",");
      do s.targets.push_back(lvalue());
      while (acceptSymbol(","));
      return make(std::move(s));
    }
    s.sameLine = acceptSymbol(";");
    if (peek().kind == Kind::kString) {
      s.prompt = next().text;
      if (acceptSymbol(","))
        s.questionMark = false;
      else
        expectSymbol(";");
    }
    do s.targets.push_back(lvalue());
    while (acceptSymbol(","));
    return make(std::move(s));
  }

  Stmt lineInput() {
    expectKeyword("INPUT");
    LineInput s;
    if (acceptSymbol("#")) {
      s.file = expression();
      expectSymbol(",");
      s.target = lvalue();
      return make(std::move(s));
    }
    s.sameLine = acceptSymbol(";");
    if (peek().kind == Kind::kString) {
      s.prompt = next().text;
      if (!acceptSymbol(";")) expectSymbol(",");
    }
    s.target = lvalue();
    return make(std::move(s));
  }

  Stmt on() {
    if (acceptKeyword("ERROR")) {
      expectKeyword("GOTO");
      return make(OnError{lineNumber()});
    }
    Expr selector = expression();
    bool gosub = false;
    if (acceptKeyword("GOSUB"))
      gosub = true;
    else if (!acceptKeyword("GOTO"))
      fail("GOTO or GOSUB");
    std::vector<int> lines;
    do lines.push_back(lineNumber());
    while (acceptSymbol(","));
    if (gosub) return make(OnGosub{std::move(selector), std::move(lines)});
    return make(OnGoto{std::move(selector), std::move(lines)});
  }

  // THEN 100, THEN statements, GOTO 100; the same after ELSE.
  Block branch() {
    Block stmts;
    if (peek().kind == Kind::kNumber) {
      stmts.push_back(make(Goto{lineNumber()}));
      return stmts;
    }
    while (true) {
      while (acceptSymbol(":")) {
      }
      if (peek().kind == Kind::kEnd || isKeyword("ELSE")) break;
      stmts.push_back(statement());
      if (!isSymbol(":") && peek().kind != Kind::kRemark) break;
    }
    return stmts;
  }

  Stmt ifStatement() {
    If s;
    s.condition = expression();
    acceptSymbol(",");
    if (acceptKeyword("THEN")) {
      s.thenPart = branch();
    } else if (isKeyword("GOTO")) {
      next();
      s.thenPart.push_back(make(Goto{lineNumber()}));
      // IF X GOTO 10 : more ... the rest belongs to the THEN part too
      while (acceptSymbol(":")) {
        if (peek().kind == Kind::kEnd || isKeyword("ELSE")) break;
        s.thenPart.push_back(statement());
      }
    } else {
      fail("THEN or GOTO");
    }
    if (acceptKeyword("ELSE")) s.elsePart = branch();
    if (!atStatementEnd()) fail("':' or the end of the line");
    return make(std::move(s));
  }

  Stmt forStatement() {
    For s;
    s.variable = variable();
    expectSymbol("=");
    s.start = expression();
    expectKeyword("TO");
    s.limit = expression();
    if (acceptKeyword("STEP")) s.step = expression();
    return make(std::move(s));
  }

  Stmt def() {
    if (peek().kind == Kind::kName && peek().text == "SEG") {
      while (!atStatementEnd()) next();
      return make(Device{Device::Kind::kQuiet, "DEF SEG", {}, {}, false});
    }
    if (acceptKeyword("USR")) return skipped("DEF USR");
    expectKeyword("FN");
    if (!atFunctionName()) fail("a function name");
    DefFn s;
    s.name = "FN" + next().text;
    if (acceptSymbol("(")) {
      do {
        if (peek().kind != Kind::kName) fail("a parameter name");
        s.params.push_back(next().text);
      } while (acceptSymbol(","));
      expectSymbol(")");
    }
    expectSymbol("=");
    s.body = expression();
    // The interpreter takes a parameter named twice, but gives the body now the program's
    // variable and now the last argument: no program would mean that.
    for (std::size_t i = 0; i < s.params.size(); ++i) {
      bool twice = std::find(s.params.begin() + static_cast<std::ptrdiff_t>(i) + 1, s.params.end(),
                             s.params[i]) != s.params.end();
      if (twice && mentions(s.body, s.params[i]))
        throw Fault{"parameter " + s.params[i] + " named twice"};
    }
    return make(std::move(s));
  }

  static bool mentions(const Expr& e, const std::string& name) {
    if (e.kind == Expr::Kind::kVariable && e.text == name) return true;
    for (const Expr& arg : e.args)
      if (mentions(arg, name)) return true;
    return false;
  }

  Stmt defType(Type type) {
    DefType s;
    s.type = type;
    do {
      char first = letter();
      char last = first;
      if (acceptSymbol("-")) last = letter();
      for (char c = first; c <= last; ++c) s.letters[c - 'A'] = true;
    } while (acceptSymbol(","));
    return make(s);
  }

  char letter() {
    if (peek().kind != Kind::kName || peek().text.size() != 1) fail("a letter");
    return next().text[0];
  }

  Stmt dim() {
    Dim s;
    do {
      if (peek().kind != Kind::kName) fail("an array name");
      Expr array{Expr::Kind::kElement, next().text, Type::kSingle, {}};
      if (!acceptSymbol("(") && !acceptSymbol("[")) fail("'('");
      array.args = subscripts();
      s.arrays.push_back(std::move(array));
    } while (acceptSymbol(","));
    return make(std::move(s));
  }

  Stmt optionBase() {
    expectKeyword("BASE");
    if (peek().kind != Kind::kNumber || (peek().text != "0" && peek().text != "1")) fail("0 or 1");
    return make(OptionBase{next().text == "1" ? 1 : 0});
  }

  // --- variables
  Expr variable() {
    if (peek().kind != Kind::kName) fail("a variable");
    depth_ = 1;
    return Expr{Expr::Kind::kVariable, next().text, Type::kSingle, {}};
  }

  Expr lvalue() {
    if (peek().kind != Kind::kName) fail("a variable");
    Expr target{Expr::Kind::kVariable, next().text, Type::kSingle, {}};
    depth_ = 1;
    if (acceptSymbol("(") || acceptSymbol("[")) {
      target.kind = Expr::Kind::kElement;
      target.args = subscripts();
      depth_ = deeper(depth_);
    }
    return target;
  }

  // The subscripts of an array, after its "(": Fortran's arrays have at most 15 dimensions,
  // the interpreter's up to 255.
  std::vector<Expr> subscripts() {
    std::vector<Expr> args = arguments();
    if (args.size() > kMaxDimensions) {
      throw Fault{"an array of " + std::to_string(args.size()) +
                  " dimensions: the translation takes at most " + std::to_string(kMaxDimensions)};
    }
    return args;
  }

  // The rest of a parenthesised list, after its "(": expressions up to ")". depth_ is that of
  // the deepest of them.
  std::vector<Expr> arguments() {
    std::vector<Expr> args;
    int deepest = 0;
    do {
      args.push_back(expression());
      deepest = std::max(deepest, depth_);
    } while (acceptSymbol(","));
    if (!acceptSymbol(")") && !acceptSymbol("]")) fail("')'");
    depth_ = deepest;
    return args;
  }

  // --- nesting
  // One level more of the parser's own recursion, for as long as the guard lives.
  class Nesting {
   public:
    explicit Nesting(LineParser& parser) : parser_(parser) {
      if (++parser_.nesting_ > kMaxNesting) parser_.tooDeep();
    }
    ~Nesting() { --parser_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    LineParser& parser_;
  };

  [[noreturn]] void tooDeep() const {
    throw Fault{"nested more than " + std::to_string(kMaxNesting) +
                " levels deep (parentheses, functions, operators or IF statements)"};
  }

  // The depth of a node over operands as deep as `operands`, the IFs around it counted.
  int deeper(int operands) const {
    int depth = operands + 1;
    if (depth + statements_ > kMaxNesting) tooDeep();
    return depth;
  }

  // A node over its operands, moved in; depth_ becomes its depth.
  Expr node(Expr::Kind kind, std::string_view text, Expr&& operand) {
    depth_ = deeper(depth_);
    Expr made{kind, std::string(text), Type::kSingle, {}};
    made.args.push_back(std::move(operand));
    return made;
  }
  Expr node(std::string_view op, Expr&& left, int leftDepth, Expr&& right) {
    depth_ = deeper(std::max(leftDepth, depth_));
    Expr made{Expr::Kind::kBinary, std::string(op), Type::kSingle, {}};
    made.args.reserve(2);
    made.args.push_back(std::move(left));
    made.args.push_back(std::move(right));
    return made;
  }

  // --- expressions
  // Sets depth_ to the depth of the expression read.
  Expr expression() {
    Nesting nesting(*this);
    return binaryLevel(0);
  }

  // Operator levels, loosest first; NOT sits between AND and the relations:
  //   IMP, EQV, XOR, OR, AND, = <> < > <= >=, + -, MOD, \, * /.
  static constexpr std::size_t kLevels = 10;
  static constexpr std::size_t kRelationLevel = 5;

  // The level of the binary operator that `token` is, if it is one. Asked at every level for
  // every operand, so told by its first character rather than looked up.
  static std::optional<std::size_t> operatorLevel(const Token& token) {
    const std::string& t = token.text;
    if (t.empty()) return std::nullopt;
    if (token.kind == Kind::kSymbol) {
      switch (t[0]) {
        case '=':
        case '<':
        case '>':
          return kRelationLevel;  // the lexer spells every relation with these
        case '+':
        case '-':
          return 6;
        case '\\':
          return 8;
        case '*':
        case '/':
          return 9;
        default:
          return std::nullopt;
      }
    }
    if (token.kind != Kind::kKeyword) return std::nullopt;
    if (t == "IMP") return 0;
    if (t == "EQV") return 1;
    if (t == "XOR") return 2;
    if (t == "OR") return 3;
    if (t == "AND") return 4;
    if (t == "MOD") return 7;
    return std::nullopt;
  }

  // The operator of `level` that the next token is, or nullptr.
  const std::string* operatorAt(std::size_t level) const {
    const Token& token = peek();
    return operatorLevel(token) == level ? &token.text : nullptr;
  }

  // Each level hands its operand up without a copy: the level's chain is one named result.
  Expr binaryLevel(std::size_t level) {
    if (level == kLevels) return unary();
    if (level == kRelationLevel && isKeyword("NOT")) return notOperation();
    return operatorChain(level);
  }

  Expr operatorChain(std::size_t level) {
    Expr left = binaryLevel(level + 1);
    while (const std::string* op = operatorAt(level)) {
      next();
      int leftDepth = depth_;
      Expr right =
          level + 1 == kRelationLevel && isKeyword("NOT") ? notOperation() : binaryLevel(level + 1);
      left = node(*op, std::move(left), leftDepth, std::move(right));
    }
    return left;
  }

  Expr notOperation() {
    Nesting nesting(*this);
    next();
    Expr operand = binaryLevel(kRelationLevel);
    return node(Expr::Kind::kUnary, "NOT", std::move(operand));
  }

  Expr unary() {
    if (isSymbol("-") || isSymbol("+")) return signedOperand();
    return power();
  }

  Expr signedOperand() {
    Nesting nesting(*this);
    bool minus = next().text == "-";
    Expr operand = unary();
    if (minus) operand = node(Expr::Kind::kUnary, "-", std::move(operand));
    return operand;
  }

  Expr power() {
    Expr left = atom();
    while (acceptSymbol("^")) {
      int leftDepth = depth_;
      Expr right = isSymbol("-") || isSymbol("+") ? unary() : atom();
      left = node("^", std::move(left), leftDepth, std::move(right));
    }
    return left;
  }

  Expr atom() {
    const Token& token = peek();
    switch (token.kind) {
      case Kind::kNumber: {
        Token t = next();
        depth_ = 1;
        return Expr{Expr::Kind::kNumber, t.text, t.type, {}};
      }
      case Kind::kString:
        depth_ = 1;
        return Expr{Expr::Kind::kString, next().text, Type::kSingle, {}};
      case Kind::kName:
        return lvalue();
      case Kind::kSymbol:
        if (acceptSymbol("(")) {
          Expr inner = expression();
          expectSymbol(")");
          return inner;
        }
        break;
      case Kind::kKeyword:
        if (token.text == "FN") return fnCall();
        if (findBuiltin(token.text)) return function();
        break;
      default:
        break;
    }
    fail("an expression");
  }

  // The name after FN, which begins with a letter as every name does: FN350 is no function.
  bool atFunctionName() const {
    return peek().kind == Kind::kName && std::isalpha(static_cast<unsigned char>(peek().text[0]));
  }

  Expr fnCall() {
    next();
    if (!atFunctionName()) fail("a function name");
    Expr call{Expr::Kind::kFnCall, "FN" + next().text, Type::kSingle, {}};
    depth_ = 1;
    if (acceptSymbol("(")) {
      call.args = arguments();
      depth_ = deeper(depth_);
    }
    return call;
  }

  Expr function() {
    std::string name = next().text;
    const Builtin& shape = *findBuiltin(name);
    Expr call{Expr::Kind::kFunction, name, Type::kSingle, {}};
    depth_ = 1;
    if (shape.maxArgs == 0) return call;
    if (shape.minArgs == 0 && !isSymbol("(")) return call;
    expectSymbol("(");
    if (name == "INPUT$") {
      // INPUT$(n, #f): the file number's # may be written.
      call.args.push_back(expression());
      int deepest = depth_;
      if (acceptSymbol(",")) {
        acceptSymbol("#");
        call.args.push_back(expression());
        deepest = std::max(deepest, depth_);
      }
      expectSymbol(")");
      depth_ = deepest;
    } else {
      call.args = arguments();
    }
    depth_ = deeper(depth_);
    int count = static_cast<int>(call.args.size());
    if (count < shape.minArgs || count > shape.maxArgs)
      throw Fault{name + " takes " + std::to_string(shape.minArgs) +
                  (shape.maxArgs != shape.minArgs ? " to " + std::to_string(shape.maxArgs) : "") +
                  " arguments, not " + std::to_string(count)};
    return call;
  }

  // DATA items: separated by commas, quoted or not; unquoted items lose their outer blanks.
  static std::vector<std::string> splitData(const std::string& raw) {
    std::vector<std::string> items;
    std::size_t i = 0;
    while (true) {
      while (i < raw.size() && raw[i] == ' ') ++i;
      std::string item;
      if (i < raw.size() && raw[i] == '"') {
        std::size_t close = raw.find('"', i + 1);
        if (close == std::string::npos) close = raw.size();
        item = raw.substr(i + 1, close - i - 1);
        i = std::min(close + 1, raw.size());
        while (i < raw.size() && raw[i] != ',') ++i;
      } else {
        std::size_t comma = raw.find(',', i);
        if (comma == std::string::npos) comma = raw.size();
        item = raw.substr(i, comma - i);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        i = comma;
      }
      items.push_back(item);
      if (i >= raw.size()) break;
      ++i;  // the comma
    }
    return items;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int nesting_ = 0;     // levels of the parser's recursion now under way
  int statements_ = 0;  // statements now being read, each inside the IF before it
  int depth_ = 0;       // the depth of the expression read last
};

}  // namespace

std::vector<Stmt> parseLine(std::string_view text, std::string* error, std::string* glued) {
  error->clear();
  if (glued) glued->clear();
  LineParser parser(text);
  std::vector<Stmt> stmts;
  try {
    parser.statements(stmts);
  } catch (const Fault& fault) {
    *error = fault.message;
    if (glued) *glued = parser.gluedName();
    stmts.push_back(make(SyntaxError{*error}));
  }
  return stmts;
}

ParsedProgram parseProgram(std::string_view source, const std::function<void()>& poll) {
  ParsedProgram result;
  std::map<int, Line> lines;
  // The diagnostics of each line: a line given again replaces the first, faults and all.
  std::map<int, std::vector<Diagnostic>> faults;
  std::size_t start = 0;
  int physical = 0;
  std::size_t stop = source.find('\x1a');
  if (stop != std::string_view::npos) source = source.substr(0, stop);
  while (start < source.size()) {
    if (poll) poll();
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view text = source.substr(start, end - start);
    start = end + 1;
    ++physical;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    std::size_t digitsEnd = first;
    while (digitsEnd < text.size() && std::isdigit(static_cast<unsigned char>(text[digitsEnd])))
      ++digitsEnd;
    long number =
        digitsEnd > first
            ? std::strtol(std::string(text.substr(first, digitsEnd - first)).c_str(), nullptr, 10)
            : -1;
    if (number < 0) {
      // The interpreter stops loading at such a line and runs what it has.
      result.program.directStatement = true;
      result.diagnostics.push_back({Diagnostic::Severity::kError, physical,
                                    "line without a line number: the program ends before it"});
      break;
    }
    if (number > 65529 || digitsEnd - first > 5) {
      result.diagnostics.push_back(
          {Diagnostic::Severity::kError, physical, "line number out of range"});
      continue;
    }
    std::string_view rest = text.substr(digitsEnd);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    Line line{static_cast<int>(number), physical, std::string(text), {}};
    std::string error;
    std::string glued;
    line.stmts = parseLine(rest, &error, &glued);
    std::vector<Diagnostic>& said = faults[line.number];
    said.clear();
    if (lines.count(line.number))
      said.push_back({Diagnostic::Severity::kWarning, physical,
                      "line " + std::to_string(line.number) +
                          " given again: it replaces the one before, as in the interpreter"});
    if (!glued.empty()) {
      // The program is as the interpreter reads it: the line stops there when it runs.
      std::string message = glued;
      message.append(" is a name here, as the interpreter reads it: the line stops with ")
          .append("Syntax error when it runs (")
          .append(error)
          .append(")");
      said.push_back({Diagnostic::Severity::kWarning, physical, message});
    } else if (!error.empty()) {
      said.push_back({Diagnostic::Severity::kError, physical, "syntax error: " + error});
    }
    lines[line.number] = std::move(line);
  }
  for (auto& [number, line] : lines) result.program.lines.push_back(std::move(line));
  // In the order of the source lines; the lines without a number come where they stood.
  for (auto& [number, said] : faults)
    result.diagnostics.insert(result.diagnostics.end(), said.begin(), said.end());
  std::stable_sort(
      result.diagnostics.begin(), result.diagnostics.end(),
      [](const Diagnostic& a, const Diagnostic& b) { return a.physical < b.physical; });
  return result;
}

}  // namespace transbas::runnable
