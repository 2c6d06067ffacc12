// Types go bottom-up as the interpreter types them: an operation takes the wider of its
// operands' types; / and ^ are at least single; \ and MOD and the logical operators work on
// integers; a relation gives a Fortran logical that becomes -1 or 0 where a number is wanted.
// A chain of operators is deep on its left and is walked as a loop, each piece of text moved
// into the next, so that writing it is linear in its length.
#include "runnable/expressions.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>

#include "runnable/builtins.h"
#include "runnable/fortran_text.h"

namespace transbas::runnable {
namespace {

Code atom(std::string text, Type t) {
  return Code{std::move(text), t, kAtom};
}

Type widest(Type a, Type b) {
  auto rank = [](Type t) { return t == Type::kDouble ? 3 : t == Type::kSingle ? 2 : 1; };
  return rank(a) >= rank(b) ? (a == Type::kLogical ? Type::kInteger : a)
                            : (b == Type::kLogical ? Type::kInteger : b);
}

bool isNonZeroConstant(const Code& c) {
  const std::string& k = c.constant;
  if (c.prec != kAtom || k.empty() || !std::isdigit(static_cast<unsigned char>(k[0]))) return false;
  return std::strtod(k.c_str(), nullptr) != 0 ||
         k.find_first_of("123456789") < k.find_first_of("ed");
}

Code call(std::string_view name, const std::vector<std::string>& args, Type t) {
  std::string text(name);
  text += "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    text += args[i];
  }
  text += ")";
  return atom(std::move(text), t);
}

// Whether the operator `op` is the one character `c` (asked for every operand of a sum).
bool isOp(const std::string& op, char c) {
  return op.size() == 1 && op[0] == c;
}

const std::map<std::string, std::string>& relations() {
  static const std::map<std::string, std::string> table = {{"=", "=="}, {"<>", "/="}, {"<", "<"},
                                                           {">", ">"},  {"<=", "<="}, {">=", ">="}};
  return table;
}

}  // namespace

void Expressions::enterFunction(const Function& f) {
  function_ = &f;
  line_ = "fn_line";
}

void Expressions::leaveFunction() {
  function_ = nullptr;
}

Code Expressions::as(Code code, Type t) {
  if (t == Type::kInteger) return toInt(std::move(code));
  return numbers_.convert(std::move(code), t, line_);
}

Code Expressions::numericOf(Code c) {
  if (c.type == Type::kString) throw TypeMismatch{};
  return c.type == Type::kLogical ? numbers_.convert(std::move(c), Type::kInteger, "") : c;
}

// To an integer, with the line for the "Overflow" of a value out of the 16-bit range.
Code Expressions::toInt(Code c) {
  if (c.type != Type::kSingle && c.type != Type::kDouble)
    return numbers_.convert(std::move(c), Type::kInteger, "");
  return numbers_.convert(std::move(c), Type::kInteger, line_);
}

Code Expressions::numeric(const Expr& e) {
  return numericOf(value(e));
}

Code Expressions::string(const Expr& e) {
  Code c = value(e);
  if (c.type != Type::kString) throw TypeMismatch{};
  return c;
}

Code Expressions::condition(const Expr& e) {
  Code c = value(e);
  if (c.type == Type::kString) throw TypeMismatch{};
  return numbers_.convert(std::move(c), Type::kLogical, line_);
}

Code Expressions::integer(const Expr& e) {
  return toInt(numeric(e));
}

Code Expressions::value(const Expr& e) {
  switch (e.kind) {
    case Expr::Kind::kNumber:
      return number(e);
    case Expr::Kind::kString:
      return atom(quote(e.text), Type::kString);
    case Expr::Kind::kVariable: {
      Code v = variable(e);
      // A variable a FIELD names reads its part of the record while it is tied to one.
      std::optional<int> slot = names_.fieldSlot(e.text);
      if (slot && !isParameter(e)) {
        return atom("rt_field_value(" + std::to_string(*slot) + ", " + v.text + ")", v.type);
      }
      return v;
    }
    case Expr::Kind::kElement:
      return element(e);
    case Expr::Kind::kFunction:
      return function(e);
    case Expr::Kind::kFnCall:
      return fnCall(e);
    case Expr::Kind::kUnary:
      return unary(e);
    case Expr::Kind::kBinary:
      return binary(e);
  }
  return {};
}

Code Expressions::target(const Expr& e) {
  return e.kind == Expr::Kind::kElement ? element(e) : variable(e);
}

// Down the left spine, as the long sums are: a sum's operands are strings when its first is.
bool Expressions::isString(const Expr& e) {
  const Expr* at = &e;
  while (at->kind == Expr::Kind::kBinary && isOp(at->text, '+')) at = &at->args[0];
  switch (at->kind) {
    case Expr::Kind::kString:
      return true;
    case Expr::Kind::kVariable:
    case Expr::Kind::kElement:
      return target(*at).type == Type::kString;
    case Expr::Kind::kFunction:
    case Expr::Kind::kFnCall:
      return at->text.back() == '$';
    default:
      return false;
  }
}

bool Expressions::quiet(const Expr& e) {
  const Expr* at = &e;
  bool inSum = false;  // a left operand of a sum already known not to join strings
  for (;;) {
    switch (at->kind) {
      case Expr::Kind::kNumber:
      case Expr::Kind::kString:
      case Expr::Kind::kVariable:
        return true;
      case Expr::Kind::kUnary:
        if (at->text != "-") return false;
        inSum = false;
        at = &at->args[0];
        continue;
      case Expr::Kind::kBinary: {
        const std::string& op = at->text;
        if (!isOp(op, '+') && !isOp(op, '-') && !isOp(op, '*') && relations().count(op) == 0)
          return false;
        if (isOp(op, '+') && !inSum && isString(*at)) return false;
        if (!quiet(at->args[1])) return false;
        inSum = isOp(op, '+');
        at = &at->args[0];
        continue;
      }
      default:
        return false;
    }
  }
}

Code Expressions::number(const Expr& e) {
  return numbers_.literal(e.text, e.type);
}

bool Expressions::isParameter(const Expr& e) const {
  if (!function_) return false;
  for (const std::string& p : function_->def->params)
    if (names_.keyOf(p) == names_.keyOf(e.text)) return true;
  return false;
}

Code Expressions::variable(const Expr& e) {
  if (function_) {
    for (std::size_t i = 0; i < function_->def->params.size(); ++i) {
      if (names_.keyOf(function_->def->params[i]) == names_.keyOf(e.text))
        return atom(function_->params[i].fortran, function_->params[i].type);
    }
  }
  const Variable& v = names_.scalar(e.text);
  return atom(v.fortran, v.type);
}

Code Expressions::element(const Expr& e) {
  const Array& a = *names_.array(e.text);
  if (e.args.size() != a.rank) {
    diagnostics_.error("array " + e.text + " is used with " + std::to_string(a.rank) +
                       " subscripts elsewhere and " + std::to_string(e.args.size()) + " here");
    throw SubscriptCount{};
  }
  std::string text = a.fortran + "(";
  for (std::size_t i = 0; i < e.args.size(); ++i) {
    if (i) text += ", ";
    text += "rt_ix(" + numeric(e.args[i]).text + ", ubound(" + a.fortran + ", " +
            std::to_string(i + 1) + "), " + line_ + ")";
  }
  text += ")";
  if (a.type == Type::kString) text += "%s";
  return atom(std::move(text), a.type);
}

Code Expressions::unary(const Expr& e) {
  Code operand = value(e.args[0]);
  if (e.text == "-") {
    operand = numericOf(std::move(operand));
    Type t = operand.type;
    // As for + - *, the negative of -32768 goes on as a single.
    if (t == Type::kInteger && e.args[0].kind != Expr::Kind::kNumber)
      return numbers_.convert(Code{"-" + wrap(std::move(operand), kMul), t, kAdd}, Type::kSingle,
                              line_);
    // The negative of a literal is a constant still.
    std::string constant;
    if (isConstant(operand) && operand.prec >= kMul && operand.constant[0] != '-')
      constant = "-" + operand.constant;
    return Code{"-" + wrap(std::move(operand), kMul), t, kAdd, {}, std::move(constant)};
  }
  // NOT
  if (operand.type == Type::kLogical)
    return Code{".not. " + wrap(std::move(operand), kRel), Type::kLogical, kNot};
  return atom("not(" + toInt(std::move(operand)).text + ")", Type::kInteger);
}

// Numeric operands; a bare VAL beside a double is read as a double, which it may be.
void Expressions::numericOperands(Code& left, Code& right) {
  // In place: a long sum passes every operand here.
  for (Code* operand : {&left, &right}) {
    if (operand->type == Type::kString) throw TypeMismatch{};
    if (operand->type == Type::kLogical)
      *operand = numbers_.convert(std::move(*operand), Type::kInteger, "");
  }
  if (left.type == Type::kDouble && !right.valOf.empty())
    right = numbers_.convert(std::move(right), Type::kDouble, line_);
  if (right.type == Type::kDouble && !left.valOf.empty())
    left = numbers_.convert(std::move(left), Type::kDouble, line_);
}

Code Expressions::binary(const Expr& e) {
  std::vector<const Expr*> spine;
  const Expr* at = &e;
  while (at->kind == Expr::Kind::kBinary) {
    spine.push_back(at);
    at = &at->args[0];
  }
  Code result = value(*at);
  for (auto op = spine.rbegin(); op != spine.rend(); ++op)
    result = combine((*op)->text, std::move(result), value((*op)->args[1]));
  return result;
}

Code Expressions::combine(const std::string& op, Code&& left, Code right) {
  // Only the relations begin with = < or >.
  bool relational = op[0] == '=' || op[0] == '<' || op[0] == '>';
  auto relation = relational ? relations().find(op) : relations().end();
  if (relation != relations().end()) {
    if (left.type == Type::kString || right.type == Type::kString) {
      if (left.type != right.type) throw TypeMismatch{};
      return Code{"rt_scmp(" + left.text + ", " + right.text + ") " + relation->second + " 0",
                  Type::kLogical, kRel};
    }
    numericOperands(left, right);
    if ((isOp(op, '=') || op == "<>") &&
        (left.type != Type::kInteger || right.type != Type::kInteger)) {
      // Equality of reals through rt_eq, in the wider of the two types.
      Type t = widest(left.type, right.type);
      std::string text = "rt_eq(" + numbers_.convert(std::move(left), t, line_).text + ", " +
                         numbers_.convert(std::move(right), t, line_).text + ")";
      if (isOp(op, '=')) return atom(std::move(text), Type::kLogical);
      return Code{".not. " + text, Type::kLogical, kNot};
    }
    std::string text = wrap(std::move(left), kConcat);
    text += " " + relation->second + " ";
    text += wrap(std::move(right), kConcat);
    return Code{std::move(text), Type::kLogical, kRel};
  }
  if (isOp(op, '+') && (left.type == Type::kString || right.type == Type::kString)) {
    if (left.type != right.type) throw TypeMismatch{};
    // Through the run time: beyond 255 characters it is "String too long".
    std::string text = "rt_cat(" + std::move(left.text);
    text += ", ";
    text += right.text;
    text += ", " + line_ + ")";
    return atom(std::move(text), Type::kString);
  }
  bool arithmetic = isOp(op, '+') || isOp(op, '-') || isOp(op, '*') || isOp(op, '/');
  if (!arithmetic && (op == "AND" || op == "OR" || op == "XOR" || op == "EQV" || op == "IMP"))
    return logic(op, std::move(left), std::move(right));
  numericOperands(left, right);
  if (isOp(op, '+') || isOp(op, '-') || isOp(op, '*')) {
    Type t = widest(left.type, right.type);
    int prec = isOp(op, '*') ? kMul : kAdd;
    // The product of two integers beyond the 16-bit range is the interpreter's product of the
    // two as singles, rounded as its singles' products are; in the range it is exact either way.
    if (t == Type::kInteger && isOp(op, '*')) {
      left = numbers_.convert(std::move(left), Type::kSingle, line_);
      right = numbers_.convert(std::move(right), Type::kSingle, line_);
      t = Type::kSingle;
    }
    std::string text = wrap(std::move(left), prec);
    text += ' ';
    text += op;
    text += ' ';
    text += wrap(std::move(right), prec + 1);
    // The interpreter goes on with a single where the sum of two integers leaves the 16-bit
    // range; the 32-bit result is exact, and so is the single.
    if (t == Type::kInteger)
      return numbers_.convert(Code{std::move(text), t, prec}, Type::kSingle, line_);
    return Code{std::move(text), t, prec};
  }
  if (isOp(op, '/')) {
    Type t = widest(Type::kSingle, widest(left.type, right.type));
    bool constantDivisor = isNonZeroConstant(right);
    Code a = numbers_.convert(std::move(left), t, line_);
    Code b = numbers_.convert(std::move(right), t, line_);
    if (constantDivisor) {
      std::string text = wrap(std::move(a), kMul);
      text += " / ";
      text += wrap(std::move(b), kPow);
      return Code{std::move(text), t, kMul};
    }
    return atom("rt_div(" + a.text + ", " + b.text + ")", t);
  }
  // \ and MOD give singles: after "Division by zero" the result is the largest single.
  if (isOp(op, '\\'))
    return atom("rt_idiv_sng(" + toInt(std::move(left)).text + ", " + toInt(std::move(right)).text +
                    ", " + line_ + ")",
                Type::kSingle);
  if (op == "MOD")
    return atom(
        "rt_mod_sng(" + toInt(std::move(left)).text + ", " + toInt(std::move(right)).text + ")",
        Type::kSingle);
  if (isOp(op, '^')) {
    // The interpreter's power is a single, of doubles too (10#^15 shows 1E+15).
    Type t = Type::kSingle;
    Code a = numbers_.convert(std::move(left), t, line_);
    // An integer power cannot fail; another of a negative number is "Illegal function call".
    if (right.type == Type::kInteger) return atom("rt_pow(" + a.text + ", " + right.text + ")", t);
    Code b = numbers_.convert(std::move(right), t, line_);
    return atom("rt_pow(" + a.text + ", " + b.text + ", " + line_ + ")", t);
  }
  return {};
}

Code Expressions::logic(const std::string& op, Code left, Code right) {
  if (left.type == Type::kString || right.type == Type::kString) throw TypeMismatch{};
  if (left.type == Type::kLogical && right.type == Type::kLogical) {
    auto joined = [&](int leftPrec, const char* fortran, int rightPrec, Prec prec) {
      std::string text = wrap(std::move(left), leftPrec);
      text += fortran;
      text += wrap(std::move(right), rightPrec);
      return Code{std::move(text), Type::kLogical, prec};
    };
    if (op == "AND") return joined(kAnd, " .and. ", kAnd + 1, kAnd);
    if (op == "OR") return joined(kOr, " .or. ", kOr + 1, kOr);
    if (op == "XOR") return joined(kEqv + 1, " .neqv. ", kEqv + 1, kEqv);
    if (op == "EQV") return joined(kEqv + 1, " .eqv. ", kEqv + 1, kEqv);
    left = Code{".not. " + wrap(std::move(left), kRel), Type::kLogical, kNot};
    return joined(kOr, " .or. ", kOr + 1, kOr);
  }
  std::string a = toInt(std::move(left)).text;
  std::string b = toInt(std::move(right)).text;
  std::string text = op == "AND"   ? "iand(" + a + ", " + b + ")"
                     : op == "OR"  ? "ior(" + a + ", " + b + ")"
                     : op == "XOR" ? "ieor(" + a + ", " + b + ")"
                     : op == "EQV" ? "not(ieor(" + a + ", " + b + "))"
                                   : "ior(not(" + a + "), " + b + ")";
  return atom(std::move(text), Type::kInteger);
}

Code Expressions::function(const Expr& e) {
  const Builtin& b = *findBuiltin(e.text);
  auto resultType = [&](Type argument) {
    switch (b.result) {
      case 'i':
        return Type::kInteger;
      case 'd':
        return Type::kDouble;
      case 's':
        return Type::kString;
      case '=':
        return argument;
      default:
        return Type::kSingle;
    }
  };
  switch (b.shape) {
    case Builtin::Shape::kConversion: {
      Code a = numeric(e.args[0]);
      return as(std::move(a), resultType(Type::kSingle));
    }
    case Builtin::Shape::kInstr: {
      bool start = e.args.size() == 3;
      std::string text = string(e.args[start ? 1 : 0]).text;
      std::string pattern = string(e.args[start ? 2 : 1]).text;
      return call(b.runtime, {text, pattern, start ? integer(e.args[0]).text : "1", line_},
                  Type::kInteger);
    }
    case Builtin::Shape::kVal: {
      Code text = string(e.args[0]);
      Code c = call(b.runtime, {text.text}, Type::kSingle);
      c.valOf = std::move(text.text);
      return c;
    }
    case Builtin::Shape::kStr: {
      Code a = numeric(e.args[0]);
      if (!a.valOf.empty()) return call("rt_str_val", {a.valOf}, Type::kString);
      return call(b.runtime, {a.text}, Type::kString);
    }
    case Builtin::Shape::kPrintOnly:
      diagnostics_.warn(e.text + " outside PRINT");
      return call(b.runtime, {integer(e.args[0]).text, line_}, Type::kString);
    case Builtin::Shape::kUnsupported: {
      diagnostics_.warn(e.text + " is not supported");
      for (const Expr& a : e.args) value(a);
      Type t = e.text.back() == '$' ? Type::kString : Type::kSingle;
      return call(t == Type::kString ? "rt_unsupported_s" : "rt_unsupported_n",
                  {quote(e.text), line_}, t);
    }
    case Builtin::Shape::kCall:
      break;
  }
  std::vector<std::string> args;
  Type first = Type::kSingle;
  if (e.args.empty() && !b.defaultArg.empty()) args.emplace_back(b.defaultArg);
  for (std::size_t i = 0; i < e.args.size(); ++i) {
    char kind = i < b.args.size() ? b.args[i] : 'n';
    Code a;
    switch (kind) {
      case 's':
        a = string(e.args[i]);
        break;
      case 'i':
        a = integer(e.args[i]);
        break;
      case 'f':
        a = as(numeric(e.args[i]), Type::kSingle);
        break;
      case 'd':
        a = as(numeric(e.args[i]), Type::kDouble);
        break;
      case 'e':
        value(e.args[i]);
        continue;
      case 'x': {
        a = value(e.args[i]);
        if (a.type != Type::kString) a = toInt(numericOf(std::move(a)));
        break;
      }
      case '-':
        continue;
      default:
        a = numeric(e.args[i]);
        break;
    }
    if (i == 0) first = a.type;
    args.push_back(std::move(a.text));
  }
  if (b.linePosition >= 0) {
    std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(b.linePosition), args.size());
    args.insert(args.begin() + static_cast<std::ptrdiff_t>(at), line_);
  }
  std::string_view runtime = b.runtime;
  if (e.text == "INPUT$" && e.args.size() == 2) runtime = "rt_input_chars_file";
  return call(runtime, args, resultType(first));
}

Code Expressions::fnCall(const Expr& e) {
  const Function* f = names_.function(e.text);
  if (!f) {
    diagnostics_.error("undefined user function " + e.text);
    throw UndefinedFunction{};
  }
  const DefFn& def = *f->def;
  if (def.params.size() != e.args.size()) throw TypeMismatch{};
  std::vector<std::string> args;
  for (std::size_t i = 0; i < e.args.size(); ++i) {
    Type pt = f->params[i].type;
    Code a = value(e.args[i]);
    if ((pt == Type::kString) != (a.type == Type::kString)) throw TypeMismatch{};
    args.push_back(numbers_.convert(std::move(a), pt, line_).text);
  }
  if (takesLine(*f)) args.push_back(line_);
  return call(f->fortran, args, f->type);
}

}  // namespace transbas::runnable
