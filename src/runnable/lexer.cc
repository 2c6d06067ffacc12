#include "runnable/lexer.h"

#include "runnable/builtins.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <unordered_set>

namespace transbas::runnable {
namespace {

constexpr std::size_t kSignificantNameLength = 40;

// The reserved words of the dialect besides the built-in functions (builtins.h); a name
// equal to one of them is that keyword.
constexpr std::array kKeywords = {
    "AND",    "AS",     "AUTO",   "BASE",      "BEEP",   "BLOAD",   "BSAVE",  "CALL",   "CHAIN",
    "CHDIR",  "CIRCLE", "CLEAR",  "CLOSE",     "CLS",    "COLOR",   "COM",    "COMMON", "CONT",
    "DATA",   "DEF",    "DEFDBL", "DEFINT",    "DEFSNG", "DEFSTR",  "DELETE", "DIM",    "DRAW",
    "EDIT",   "ELSE",   "END",    "ENVIRON",   "EQV",    "ERASE",   "ERROR",  "FIELD",  "FILES",
    "FOR",    "GET",    "GOSUB",  "GOTO",      "IF",     "IMP",     "INPUT",  "IOCTL",  "KEY",
    "KILL",   "LET",    "LINE",   "LIST",      "LLIST",  "LOAD",    "LOCATE", "LPRINT", "LSET",
    "MERGE",  "MKDIR",  "MOD",    "NAME",      "NEW",    "NEXT",    "NOT",    "OFF",    "ON",
    "OPEN",   "OPTION", "OR",     "OUT",       "PAINT",  "PALETTE", "PLAY",   "POKE",   "PRESET",
    "PRINT",  "PSET",   "PUT",    "RANDOMIZE", "READ",   "REM",     "RENUM",  "RESET",  "RESTORE",
    "RESUME", "RETURN", "RMDIR",  "RSET",      "RUN",    "SAVE",    "SCREEN", "SHELL",  "SOUND",
    "STEP",   "STOP",   "SWAP",   "SYSTEM",    "THEN",   "TO",      "TROFF",  "TRON",   "USING",
    "WAIT",   "VIEW",   "WEND",   "WHILE",     "WIDTH",  "WINDOW",  "WRITE",  "XOR",
};

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.';
}
bool isDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text), upper_(text) {
    for (char& c : upper_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    tokens_.reserve(text.size() + 1);  // a token takes at least one character
  }

  std::vector<Token> run() {
    while (true) {
      skipBlanks();
      if (pos_ >= text_.size()) break;
      char c = text_[pos_];
      if (c == '"') {
        readString();
      } else if (c == '\'') {
        push(Token::Kind::kRemark, std::string(text_.substr(pos_ + 1)), pos_);
        pos_ = text_.size();
      } else if (isDigit(c) || (c == '.' && pos_ + 1 < text_.size() && isDigit(text_[pos_ + 1]))) {
        readNumber();
      } else if (c == '&') {
        readRadixNumber();
      } else if (std::isalpha(static_cast<unsigned char>(c))) {
        readWord();
      } else {
        readSymbol();
      }
    }
    push(Token::Kind::kEnd, "", text_.size());
    return std::move(tokens_);
  }

 private:
  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  void push(Token::Kind kind, std::string text, std::size_t column, Type type = Type::kSingle) {
    tokens_.push_back(Token{kind, std::move(text), type, static_cast<int>(column)});
  }

  void readString() {
    std::size_t start = pos_++;
    std::size_t close = text_.find('"', pos_);
    if (close == std::string_view::npos) close = text_.size();
    push(Token::Kind::kString, std::string(text_.substr(pos_, close - pos_)), start);
    pos_ = std::min(close + 1, text_.size());
  }

  void readNumber() {
    std::size_t start = pos_;
    bool fraction = false;
    bool doubleExponent = false;
    std::size_t digits = 0;
    bool leading = true;
    while (pos_ < text_.size() && (isDigit(text_[pos_]) || text_[pos_] == '.')) {
      if (text_[pos_] == '.') {
        if (fraction) break;
        fraction = true;
      } else if (text_[pos_] != '0' || !leading) {
        leading = false;
        ++digits;
      }
      ++pos_;
    }
    bool exponent = false;
    if (pos_ < text_.size()) {
      char e = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
      std::size_t after = pos_ + 1;
      if (after < text_.size() && (text_[after] == '+' || text_[after] == '-')) ++after;
      if ((e == 'E' || e == 'D') && after < text_.size() && isDigit(text_[after])) {
        exponent = true;
        doubleExponent = e == 'D';
        pos_ = after;
        while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
      }
    }
    std::string literal(text_.substr(start, pos_ - start));
    Type type = Type::kSingle;
    char suffix = pos_ < text_.size() ? text_[pos_] : '\0';
    if (suffix == '#' || suffix == '!' || suffix == '%') {
      ++pos_;
      type = suffix == '#' ? Type::kDouble : suffix == '!' ? Type::kSingle : Type::kInteger;
    } else if (doubleExponent || digits > 7) {
      type = Type::kDouble;
    } else if (!fraction && !exponent && std::strtod(literal.c_str(), nullptr) <= 32767) {
      type = Type::kInteger;
    }
    push(Token::Kind::kNumber, literal, start, type);
  }

  void readRadixNumber() {
    std::size_t start = pos_++;
    int base = 8;
    if (pos_ < text_.size() && std::toupper(static_cast<unsigned char>(text_[pos_])) == 'H') {
      base = 16;
      ++pos_;
    } else if (pos_ < text_.size() &&
               std::toupper(static_cast<unsigned char>(text_[pos_])) == 'O') {
      ++pos_;
    }
    std::size_t digitsStart = pos_;
    while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    long value = std::strtol(std::string(text_.substr(digitsStart, pos_ - digitsStart)).c_str(),
                             nullptr, base);
    if (value > 32767) value -= 65536;
    push(Token::Kind::kNumber, std::to_string(value), start, Type::kInteger);
  }

  // A word is a letter and the letters, digits and points after it; it is a keyword only when
  // the whole word is one (with its $ for LEFT$ and the like). FN begins a word (FNA is FN A),
  // and GO TO and GO SUB with blanks between are GOTO and GOSUB.
  void readWord() {
    std::size_t start = pos_;
    std::size_t end = pos_;
    while (end < text_.size() && isNameChar(text_[end])) ++end;
    std::string_view word = std::string_view(upper_).substr(start, end - start);
    if (end < text_.size() && text_[end] == '$') {
      std::string_view withSuffix = std::string_view(upper_).substr(start, end - start + 1);
      if (isKeyword(withSuffix)) return keyword(std::string(withSuffix), start);
    }
    if (isKeyword(word)) return keyword(std::string(word), start);
    if (word.size() > 2 && word.substr(0, 2) == "FN") {
      push(Token::Kind::kKeyword, "FN", start);
      return name(start + 2, end);
    }
    if (word == "GO") {
      std::size_t next = end;
      while (next < text_.size() && text_[next] == ' ') ++next;
      for (std::string_view rest : {"TO", "SUB"}) {
        std::size_t restEnd = next + rest.size();
        if (upper_.compare(next, rest.size(), rest) == 0 &&
            (restEnd >= text_.size() || !isNameChar(text_[restEnd]))) {
          push(Token::Kind::kKeyword, "GO" + std::string(rest), start);
          pos_ = restEnd;
          return;
        }
      }
    }
    name(start, end);
  }

  // The name text_[start, end) and its type suffix.
  void name(std::size_t start, std::size_t end) {
    std::string word = upper_.substr(start, end - start);
    pos_ = end;
    // The interpreter tells names apart by their first 40 characters, the suffix aside.
    if (word.size() > kSignificantNameLength) word.resize(kSignificantNameLength);
    if (pos_ < text_.size() &&
        (text_[pos_] == '$' || text_[pos_] == '%' || text_[pos_] == '!' || text_[pos_] == '#')) {
      word += text_[pos_++];
    }
    push(Token::Kind::kName, std::move(word), start);
  }

  void keyword(std::string word, std::size_t start) {
    pos_ = start + word.size();
    if (word == "REM") {
      push(Token::Kind::kKeyword, word, start);
      push(Token::Kind::kRemark, std::string(text_.substr(pos_)), pos_);
      pos_ = text_.size();
      return;
    }
    if (word == "DATA") {
      push(Token::Kind::kKeyword, word, start);
      std::size_t end = pos_;
      bool quoted = false;
      while (end < text_.size() && (quoted || text_[end] != ':')) {
        if (text_[end] == '"') quoted = !quoted;
        ++end;
      }
      push(Token::Kind::kData, std::string(text_.substr(pos_, end - pos_)), pos_);
      pos_ = end;
      return;
    }
    push(Token::Kind::kKeyword, std::move(word), start);
  }

  void readSymbol() {
    std::size_t start = pos_;
    char c = text_[pos_++];
    char next = pos_ < text_.size() ? text_[pos_] : '\0';
    std::string symbol(1, c);
    if (c == '<' && (next == '=' || next == '>'))
      symbol += text_[pos_++];
    else if (c == '>' && (next == '=' || next == '<'))
      symbol = next == '=' ? ">=" : "<>", ++pos_;
    else if (c == '=' && (next == '<' || next == '>'))
      symbol = next == '<' ? "<=" : ">=", ++pos_;
    if (c == '?') return push(Token::Kind::kKeyword, "PRINT", start);
    push(Token::Kind::kSymbol, symbol, start);
  }

  std::string_view text_;
  std::string upper_;
  std::size_t pos_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

bool isKeyword(std::string_view word) {
  // Asked for every word of every line: one set of both lists, made once.
  static const std::unordered_set<std::string_view> keywords = [] {
    std::unordered_set<std::string_view> all(kKeywords.begin(), kKeywords.end());
    for (const Builtin& builtin : builtins()) all.insert(builtin.name);
    return all;
  }();
  return keywords.count(word) != 0;
}

std::vector<Token> tokenize(std::string_view text) {
  return Lexer(text).run();
}

std::string_view keywordBeginning(std::string_view name) {
  std::string_view best;
  auto consider = [&](std::string_view keyword) {
    if (keyword.size() > best.size() && keyword.size() < name.size() &&
        name.substr(0, keyword.size()) == keyword)
      best = keyword;
  };
  for (std::string_view keyword : kKeywords) consider(keyword);
  for (const Builtin& builtin : builtins()) consider(builtin.name);
  return best;
}

}  // namespace transbas::runnable
