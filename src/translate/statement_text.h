// How a statement is found and taken apart: where it starts, its keyword, the loops a NEXT
// closes, and the clauses of an IF with their statements. The catalogue and the translators
// follow these same rules, so that the catalogue records a FOR or NEXT exactly where the
// translation will translate one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_search.h"

namespace transbas {

// An IF in the clause of another may itself hold IFs; deeper than this the program is not
// one a person wrote, and the translation stops.
inline constexpr int kMaxIfDepth = 32;

// The text without the blanks in front of it: a statement starts at its first character
// that is not a blank (tabs are kept).
inline std::string_view withoutLeadingBlanks(std::string_view text) {
  return text.substr(leadingBlanks(text));
}

// The characters of a statement before its first blank, or all of it.
inline std::string_view keywordOf(std::string_view statement) {
  return statement.substr(0, findAnyOf<' '>(statement));
}

// The loops a NEXT statement closes: one per item of its list between commas, up to an
// apostrophe comment, that holds a letter, and at least one.
int loopsClosedByNext(std::string_view statement);

// An IF statement taken apart. Its first THEN outside quoted texts ends the condition, or
// before that THEN the GOTO of its first " GOTO " outside them, when no ELSE outside them
// comes first; the clause text after it is cut at the first ELSE outside quoted texts.
struct IfParts {
  std::string_view condition;  // as written, between "IF " and the blank before THEN
  std::string thenClause;      // a blank after each of its colons
  std::string elseClause;
  bool hasElse = false;
  float thenTarget = 0;  // the line number a clause starts with, 0 when it holds statements
  float elseTarget = 0;

  // Whether the translation translates the clause as statements, rather than a jump.
  bool thenHasStatements() const { return thenTarget == 0; }
  bool elseHasStatements() const { return hasElse && !(elseTarget > 0); }
};

// nullopt when the statement cannot be taken apart: no THEN (nor GOTO for it), nothing before
// it to be the condition, or an ELSE right at the start of the clauses; *refusal, when
// given, then says which. *statement must outlive the parts.
std::optional<IfParts> takeIfApart(std::string_view statement, const char** refusal = nullptr);

// Each statement of a clause, cut at the colons outside quoted texts, from its first
// non-blank character.
void forEachClauseStatement(std::string_view clause,
                            const std::function<void(std::string_view)>& each);

}  // namespace transbas
