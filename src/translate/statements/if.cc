#include "translate/statements/if.h"

#include <algorithm>

#include "base/basic_text.h"
#include "base/errors.h"
#include "structure/quoted_text.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"

namespace transbas {
namespace {

// A clause statement may itself be an IF when no blank stands before it; deeper than this
// the program is not one a person wrote.
constexpr int kMaxIfDepth = 32;

struct OperatorRule {
  std::string_view basic;
  std::string_view fortran;
  bool removeNeighbours;  // the character before and the one after go with the word
};

constexpr OperatorRule kOperatorRules[] = {
    {"<=", ".LE.", false}, {"=<", ".LE.", false},  {"=>", ".GE.", false}, {">=", ".GE.", false},
    {"<>", ".NE.", false}, {"><", ".NE.", false},  {"=", ".EQ.", false},  {"<", ".LT.", false},
    {">", ".GT.", false},  {"AND", ".AND.", true}, {"OR", ".OR.", true},  {"NOT", ".NOT.", false},
};

// One rule over the whole text in a single pass; `from` is where the untouched rest of the
// rule's input starts. The next search starts right behind the replacement (rules 1 to 9
// insert texts without < = >, and NOT resumes 5 past its position), except after AND and OR,
// whose fixed offsets of 5 and 4 skip the character that follows the replacement.
std::string applyRule(std::string_view text, const OperatorRule& rule) {
  std::string out;
  std::size_t from = 0;
  std::size_t search = 0;
  const std::size_t length = rule.basic.size();
  for (std::size_t at = text.find(rule.basic); at != std::string_view::npos;
       at = text.find(rule.basic, search)) {
    if (!rule.removeNeighbours) {
      out.append(text.substr(from, at - from));
      out.append(rule.fortran);
      search = from = at + length;
      continue;
    }
    // The word at the very front has no character before it to remove: the cut fails.
    if (at == 0) throw RunError(ErrorKind::kUntranslatableStatement);
    out.append(text.substr(from, at - 1 - from));
    out.append(rule.fortran);
    from = std::min(at + length + 1, text.size());
    search = from + 1;
  }
  out.append(text.substr(from));
  return out;
}

void eachClauseStatement(std::string_view clause, const auto& translate) {
  for (;;) {
    long colon = findOutsideQuotes(clause, ":");
    if (colon == 0) {
      translate(clause);
      return;
    }
    translate(left(clause, colon - 1));
    clause = mid(clause, colon + 2);
    if (clause.empty()) return;
  }
}

void joinClause(OutputGroup& group, OutputGroup& clause) {
  if (!clause.leadLine1.empty()) {
    addPostLine(group, std::move(clause.leadLine1));
    addPostLine(group, std::move(clause.leadLine2));
  }
  for (auto& line : clause.preLines) addPostLine(group, std::move(line));
  addPostLine(group, std::move(clause.statementLine));
  for (auto& line : clause.postLines) addPostLine(group, std::move(line));
  for (auto& line : clause.clauseTails) group.clauseTails.push_back(std::move(line));
  if (!clause.tailLine.empty()) group.clauseTails.push_back(std::move(clause.tailLine));
}

// Translates one clause statement into a group of its own and joins its lines.
void translateClauseStatement(Translation& translation, OutputGroup& group,
                              std::string_view statement, const std::string& field) {
  OutputGroup clause;
  clause.isComplete = false;
  dispatchStatement(translation, statement, field, clause);
  joinClause(group, clause);
}

void translateClause(Translation& translation, OutputGroup& group, std::string_view clause,
                     const std::string& firstField) {
  const std::string* field = &firstField;
  eachClauseStatement(clause, [&](std::string_view statement) {
    translateClauseStatement(translation, group, statement, *field);
    field = &kBlankField;
  });
}

struct DepthGuard {
  explicit DepthGuard(int& depth) : depth_(depth) {
    if (++depth_ > kMaxIfDepth) throw RunError(ErrorKind::kIfNestedTooDeeply);
  }
  ~DepthGuard() { --depth_; }
  int& depth_;
};

}  // namespace

std::string rewriteCondition(std::string_view condition) {
  std::string text(condition);
  for (const auto& rule : kOperatorRules) text = applyRule(text, rule);
  return text;
}

void translateIf(Translation& translation, const Statement& statement, OutputGroup& group) {
  DepthGuard depth(translation.ifDepth);
  Catalogue& catalogue = translation.catalogue;
  const std::string_view text = statement.text;

  const long thenAt = findOutsideQuotes(text, "THEN");
  // The condition stands between "IF " and the blank before THEN.
  if (thenAt < 5) refuseStatement("IF without THEN, or without a condition");
  std::string condition(mid(text, 4, thenAt - 5));
  // Whose first word begins with AND or OR: the rule takes the character before it away.
  if (condition.starts_with("AND") || condition.starts_with("OR")) {
    refuseStatement("a condition that begins with AND or OR");
  }
  std::string_view clauseAsWritten = mid(text, thenAt + 5);
  const long elseAt = findOutsideQuotes(clauseAsWritten, "ELSE");
  if (elseAt == 1) refuseStatement("ELSE right after THEN");

  group.statementLine += "IF ";
  const std::string clause = blankAfterColons(clauseAsWritten);
  condition = rewriteCondition(condition);

  group.postLines.clear();
  std::string negated = group.statementLine + "(.NOT.(" + condition + ")) ";
  group.statementLine += "(" + condition + ") ";
  std::string_view thenClause = clause;
  std::string_view elseClause;
  if (elseAt > 0) {
    thenClause = left(clause, elseAt - 2);
    elseClause = mid(clause, elseAt + 5);
  }
  float thenTarget = val(thenClause);
  float elseTarget = elseAt > 0 ? val(elseClause) : 0.0f;

  if (thenTarget != 0) {
    group.statementLine += "GO TO " + numberText(thenTarget);
    if (elseAt == 0) return;
    if (elseTarget > 0) {
      addPostLine(group, kBlankField + "GO TO " + numberText(elseTarget));
      return;
    }
    translateClause(translation, group, elseClause, kBlankField);
    return;
  }

  group.statementLine = negated + "GO TO ";
  Label skip;
  if (elseTarget > 0) {
    group.statementLine += numberText(elseTarget);
  } else {
    skip = nextJumpLabel(catalogue);
    group.statementLine += skip.text;
  }
  translateClause(translation, group, thenClause, kBlankField);
  if (elseTarget > 0) return;
  if (elseAt == 0) {
    addPostLine(group, labelField(skip.text) + "CONTINUE");
    return;
  }
  Label end = nextJumpLabel(catalogue);
  addPostLine(group, kBlankField + "GO TO " + end.text);
  translateClause(translation, group, elseClause, labelField(skip.text));
  addPostLine(group, labelField(end.text) + "CONTINUE");
}

}  // namespace transbas
