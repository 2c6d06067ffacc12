// The lexer of the runnable translation: the text of one BASIC line (after its number) cut
// into tokens as the interpreter's tokenizer reads it. Keywords are found as whole words and
// also glued to what follows where the interpreter's older relatives allowed it: at the start
// of a statement (FORI=1TON, PRINTX, IFN>5THEN30), right after a number (1TO9, 5THEN30) and
// before a line number (GOTO20). A word that merely begins with a keyword elsewhere stays a
// name (SCORE, TOTAL, ORIGINAL).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runnable/model.h"

namespace transbas::runnable {

struct Token {
  enum class Kind { kNumber, kString, kName, kKeyword, kSymbol, kRemark, kData, kEnd };
  Kind kind = Kind::kEnd;
  // kNumber: the literal without its suffix; kString: the characters inside the quotes;
  // kName: upper case with its suffix; kKeyword: upper case ("GOTO", "LEFT$", "FN");
  // kSymbol: "+", "<=", ":", ...; kRemark and kData: the raw rest of the statement.
  std::string text;
  Type type = Type::kSingle;  // kNumber only
  int column = 0;             // 0-based position in the line text
};

// Cuts `text` into tokens ending with one kEnd token. REM, ' and DATA take the raw rest of
// their statement (DATA up to the next colon outside quotes).
std::vector<Token> tokenize(std::string_view text);

// Whether `word` (upper case) is a keyword of the dialect.
bool isKeyword(std::string_view word);

}  // namespace transbas::runnable
