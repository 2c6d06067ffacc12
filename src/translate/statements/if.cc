#include "translate/statements/if.h"

#include <algorithm>
#include <optional>

#include "base/basic_text.h"
#include "base/errors.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"
#include "translate/statement_text.h"

namespace transbas {
namespace {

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
  forEachClauseStatement(clause, [&](std::string_view statement) {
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
  const char* refusal = nullptr;
  std::optional<IfParts> parts = takeIfApart(statement.text, &refusal);
  if (!parts) refuseStatement(refusal);
  // Whose first word begins with AND or OR: the rule takes the character before it away.
  if (parts->condition.starts_with("AND") || parts->condition.starts_with("OR")) {
    refuseStatement("a condition that begins with AND or OR");
  }
  const std::string condition = rewriteCondition(parts->condition);
  const float thenTarget = parts->thenTarget;
  const float elseTarget = parts->elseTarget;

  group.statementLine += "IF ";
  group.postLines.clear();
  std::string negated = group.statementLine + "(.NOT.(" + condition + ")) ";
  group.statementLine += "(" + condition + ") ";

  if (!parts->thenHasStatements()) {
    group.statementLine += "GO TO " + numberText(thenTarget);
    if (!parts->hasElse) return;
    if (elseTarget > 0) {
      addPostLine(group, kBlankField + "GO TO " + numberText(elseTarget));
      return;
    }
    translateClause(translation, group, parts->elseClause, kBlankField);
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
  translateClause(translation, group, parts->thenClause, kBlankField);
  if (!parts->elseHasStatements()) {
    if (!parts->hasElse) addPostLine(group, labelField(skip.text) + "CONTINUE");
    return;
  }
  Label end = nextJumpLabel(catalogue);
  addPostLine(group, kBlankField + "GO TO " + end.text);
  translateClause(translation, group, parts->elseClause, labelField(skip.text));
  addPostLine(group, labelField(end.text) + "CONTINUE");
}

}  // namespace transbas
