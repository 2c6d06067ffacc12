/*
 * Turns BASIC literals, constants and type conversions into Fortran text, each piece a Code that
 * carries its type, its precedence and, for a constant, its native value. The flag exact_ chooses
 * between native reals and the runtime's own number types. In exact mode a real literal becomes a
 * named variable, kept in a table that constantNamed fills. startStatements and
 * constantDeclarations read that table, so they have to run after the last literal is written, or
 * later names would be neither declared nor set.
 */
#include "runnable/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "runnable/fortran_text.h"
#include "runnable/names.h"

namespace transbas::runnable {
namespace {

// An integer literal, perhaps negated ("5", "-2").
bool isIntLiteral(const Code& c) {
  // Skips one leading minus. The size test then turns down an empty text and a lone "-", in which
  // the search alone would find no wrong character.
  std::size_t digits = !c.text.empty() && c.text[0] == '-' ? 1 : 0;
  return c.type == Type::kInteger && c.text.size() > digits &&
         c.text.find_first_not_of("0123456789", digits) == std::string::npos;
}

Code atom(std::string text, Type t) {
  return Code{std::move(text), t, kAtom};
}

Code constantAtom(std::string text, Type t, std::string constant) {
  return Code{std::move(text), t, kAtom, {}, std::move(constant)};
}

// The Fortran literal of a BASIC literal of a single or double type, as REAL(4) or REAL(8).
std::string fortranLiteral(const std::string& written, Type type) {
  // Examples: ".5" as a single gives "0.5", "3." gives "3.0", "1E5" gives "1e5"; "2" as a double
  // gives "2.0d0". The text must not be empty, as front() is read.
  std::string text = written;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text.front() == '.') text = "0" + text;
  std::size_t exp = text.find_first_of("ed");
  std::string mantissa = text.substr(0, exp);
  std::string exponent = exp == std::string::npos ? "" : text.substr(exp + 1);
  if (mantissa.back() == '.') mantissa += "0";
  if (mantissa.find('.') == std::string::npos && exponent.empty()) mantissa += ".0";
  // A double gets a "d" exponent even when none was written, since Fortran reads a real literal
  // without one in default precision.
  if (type == Type::kDouble) return mantissa + "d" + (exponent.empty() ? "0" : exponent);
  return exponent.empty() ? mantissa : mantissa + "e" + exponent;
}

}  // namespace

// Leaves the text bare when it binds at least as tightly as minPrec asks. The text may be moved
// out, so the caller must not use the code afterwards.
std::string wrap(Code&& code, int minPrec) {
  if (code.prec >= minPrec) return std::move(code.text);
  return "(" + code.text + ")";
}

std::string negated(const Code& c) {
  const std::string& t = c.text;
  // Taking off the leading ".not. " (6 characters) avoids a double negation.
  if (c.prec == kNot && t.compare(0, 6, ".not. ") == 0) return t.substr(6);
  if (c.prec == kRel) {
    static const char* const kTurned[][2] = {{" == ", " /= "}, {" /= ", " == "}, {" <= ", " > "},
                                             {" >= ", " < "},  {" < ", " >= "},  {" > ", " <= "}};
    // Only an operator outside parentheses and quotes may be turned: "f(a == b) < c" becomes "f(a
    // == b) >= c". A doubled quote inside a string flips the flag twice and so leaves it right.
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
      char ch = t[i];
      if (ch == '\'') quoted = !quoted;
      if (quoted) continue;
      if (ch == '(') ++depth;
      if (ch == ')') --depth;
      if (depth != 0 || ch != ' ') continue;
      for (const auto& pair : kTurned) {
        std::string_view op = pair[0];
        if (t.compare(i, op.size(), op) == 0)
          return t.substr(0, i) + pair[1] + t.substr(i + op.size());
      }
    }
  }
  // A comparison whose operator was not found at the outer level ends here too.
  if (c.prec >= kRel) return ".not. " + t;
  return ".not. (" + t + ")";
}

bool beyondRange(const Expr& e) {
  if (e.kind != Expr::Kind::kNumber || e.type == Type::kInteger) return false;
  std::string text = e.text;
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'e';
  // The largest single and double are 2^127 less a unit of their last bit (of 24 and 56):
  // from half a unit above, the reading rounds up to 2^127. Long double holds the double's
  // half unit.
  int bits = e.type == Type::kDouble ? 56 : 24;
  // For a single the last bit is worth 2^103, so half is 2^102; for a double they are 2^71 and
  // 2^70.
  long double half = std::ldexp(1.0L, 127 - bits - 1);
  return std::abs(std::strtold(text.c_str(), nullptr)) >= std::ldexp(1.0L, 127) - half;
}

// Only a real made from a real expression gets the check: "x" or "1.5" passes bare, while "a + b"
// or "f(x)" is wrapped.
std::string inRange(const Code& value, const Code& converted) {
  bool real = value.type == Type::kSingle || value.type == Type::kDouble;
  bool plain =
      value.text.find_first_not_of(
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.") == std::string::npos;
  bool intoReal = converted.type == Type::kSingle || converted.type == Type::kDouble;
  return real && intoReal && !plain ? "rt_in_range(" + converted.text + ")" : converted.text;
}

bool isConstant(const Code& code) {
  return !code.constant.empty();
}

double constantValue(const Code& code) {
  return std::strtod(code.constant.c_str(), nullptr);
}

std::string Numbers::runtimeModule() const {
  return exact_ ? "basic_exact_runtime" : "basic_runtime";
}

std::string Numbers::declaredType(Type t) const {
  switch (t) {
    case Type::kInteger:
      return "integer";
    case Type::kDouble:
      return exact_ ? "type(basic_double)" : "real(8)";
    case Type::kString:
      return "character(:), allocatable";
    default:
      return exact_ ? "type(basic_single)" : "real(4)";
  }
}

// The elements of a Fortran character array share one length, so strings of differing lengths need
// a wrapper type.
std::string Numbers::declaredElementType(Type t) const {
  return t == Type::kString ? "type(rt_string_t)" : declaredType(t);
}

// For a string the element flag must match the declaration: declaredElementType's wrapper needs
// its own constructor.
std::string Numbers::initialValue(Type t, bool element) const {
  switch (t) {
    case Type::kString:
      return element ? "rt_string_t('')" : "''";
    case Type::kInteger:
      return "0";
    case Type::kDouble:
      return exact_ ? "basic_double(0)" : "0.0d0";
    default:
      return exact_ ? "basic_single(0)" : "0.0";
  }
}

Code Numbers::literal(const std::string& written, Type type) {
  if (type == Type::kInteger) return constantAtom(written, Type::kInteger, written);
  std::string native = beyondRange(Expr{Expr::Kind::kNumber, written, type, {}})
                           ? (type == Type::kDouble ? "1.701411834604692d38" : "1.7014117e38")
                           : fortranLiteral(written, type);
  // Read as the interpreter reads it, a literal beyond the range is the largest value too.
  return constantAtom(exact_ ? constantNamed(written, type) : native, type, native);
}

// In exact mode the sign stays outside the name, so 5 and -5 share one variable: -5 as a single is
// "-s_5". It has kAdd precedence, which lets wrap parenthesize it where needed.
Code Numbers::integerLiteral(long value, Type t) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string native = std::to_string(value);
  if (t == Type::kSingle) native += ".0";
  if (t == Type::kDouble) native += ".0d0";
  if (!exact_ || t == Type::kInteger) return constantAtom(native, t, native);
  std::string name = constantNamed(digits, t);
  if (value < 0) return Code{"-" + name, t, kAdd, {}, native};
  return constantAtom(name, t, native);
}

// The key is the type with the exact spelling, so "1.5" and "1.50" get separate variables, while a
// repeated literal gets its first name back.
std::string Numbers::constantNamed(const std::string& written, Type t) {
  auto key = std::make_pair(t, written);
  auto found = constantIndex_.find(key);
  if (found != constantIndex_.end()) return constants_[found->second].name;
  // s_1p5 for the single 1.5, d_1p5em3 for the double 1.5D-3.
  std::string wanted = t == Type::kDouble ? "d_" : "s_";
  for (char c : written) {
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::isdigit(static_cast<unsigned char>(c)) || lower == 'e' || lower == 'd')
      wanted += lower;
    else if (c == '.')
      wanted += 'p';
    else if (c == '-')
      wanted += 'm';
  }
  // The index is taken before the push, when the size is still the new entry's position.
  constantIndex_.emplace(key, constants_.size());
  constants_.push_back({names_.makeUp(wanted), written, t});
  return constants_.back().name;
}

std::vector<std::string> Numbers::startStatements() const {
  if (!exact_) return {};
  std::vector<std::string> out = {"call rt_exact_start()"};
  for (const Constant& c : constants_) {
    const char* reader = c.type == Type::kDouble ? "rt_double_constant" : "rt_single_constant";
    out.push_back(c.name + " = " + reader + "(" + quote(c.written) + ")");
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> Numbers::constantDeclarations() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Constant& c : constants_) out.emplace_back(declaredType(c.type), c.name);
  return out;
}

Code Numbers::real(const Code& c, Type t) {
  std::string text;
  if (exact_) {
    text = t == Type::kSingle ? "bx_csng(" : "bx_cdbl(";
    text += c.text;
    text += ")";
  } else {
    text = "real(";
    text += c.text;
    text += t == Type::kSingle ? ", 4)" : ", 8)";
  }
  return atom(std::move(text), t);
}

// A value already of type t comes back untouched, constant included. Strings convert to nothing
// else, and nothing else to them: both throw TypeMismatch.
Code Numbers::convert(Code c, Type t, const std::string& line) {
  if (c.type == t) return c;
  if (t == Type::kString || c.type == Type::kString) throw TypeMismatch{};
  switch (t) {
    case Type::kInteger:
      // BASIC's true is -1 and its false 0.
      if (c.type == Type::kLogical) return atom("merge(-1, 0, " + c.text + ")", t);
      if (line.empty()) return atom("rt_cint(" + c.text + ")", t);
      return atom("rt_cint(" + c.text + ", " + line + ")", t);
    case Type::kSingle:
    case Type::kDouble: {
      // An integer literal is converted here and stays a constant: "5" as a single is "5.0", or in
      // exact mode a named variable with "5.0" as its constant.
      if (isIntLiteral(c)) {
        std::string native = c.text + (t == Type::kSingle ? ".0" : ".0d0");
        if (!exact_) return constantAtom(native, t, native);
        Code made = integerLiteral(std::strtol(c.text.c_str(), nullptr, 10), t);
        made.constant = native;
        return made;
      }
      // Reads the source text again as a double, since widening a rounded single would not bring
      // back its lost digits.
      if (t == Type::kDouble && !c.valOf.empty()) return atom("rt_val_dbl(" + c.valOf + ")", t);
      // A logical goes through -1 or 0 first, as Fortran's real() takes no logical.
      if (c.type == Type::kLogical) c = convert(std::move(c), Type::kInteger, "");
      if (c.type == t) return c;
      return real(c, t);
    }
    case Type::kLogical: {
      if (c.type == Type::kInteger) {
        std::string text = wrap(std::move(c), kRel);
        text += " /= 0";
        return Code{std::move(text), t, kRel};
      }
      // A real is true when it is not 0, told without == of reals.
      std::string zero = integerLiteral(0, c.type).text;
      // Marked kNot, so that negated can strip the ".not. " and leave the bare rt_eq call.
      return Code{".not. rt_eq(" + c.text + ", " + zero + ")", t, kNot};
    }
    case Type::kString:
      break;
  }
  return c;
}

}  // namespace transbas::runnable
