#include "translate/statements/gosub_on.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/basic_text.h"
#include "base/errors.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"

namespace transbas {
namespace {

// The target list after the word, cut before the first ":".
std::string_view targetList(std::string_view statement, long start) {
  std::string_view list = mid(statement, start);
  return list.substr(0, list.find(':'));
}

// The text between the blank after ON and the blank before GOTO or GOSUB.
std::string_view onExpression(const Statement& statement, long wordAt) {
  return mid(statement.text, statement.keywordEnd + 1, wordAt - statement.keywordEnd - 2);
}

void translateOnGoto(const Statement& statement, OutputGroup& group, long gotoAt) {
  std::string_view list = targetList(statement.text, gotoAt + 5);
  std::string_view expression = onExpression(statement, gotoAt);
  group.preLines.push_back(group.statementLine + "KGOTO=IFIX(" + std::string(expression) + ")");
  group.statementLine = kBlankField + "GO TO (" + std::string(list) + "), KGOTO";
}

void translateOnGosub(const Statement& statement, OutputGroup& group, long gosubAt) {
  std::string_view list = targetList(statement.text, gosubAt + 6);
  std::string_view expression = onExpression(statement, gosubAt);
  group.statementLine += "KGOSUB=IFIX(";
  group.statementLine += expression;
  group.statementLine += ")";
  group.postLines.clear();
  int k = 0;
  do {
    std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    ++k;
    addPostLine(group, kBlankField + "IF (KGOSUB.EQ." + numberText(static_cast<float>(k)) +
                           ") CALL S" + std::string(item));
  } while (!list.empty());
}

}  // namespace

void translateGosub(Translation&, const Statement& statement, OutputGroup& group) {
  float target = val(mid(statement.text, statement.keywordEnd + 1));
  group.statementLine += "CALL S" + numberText(target);
}

void translateOn(Translation& translation, const Statement& statement, OutputGroup& group) {
  const long gotoAt = instr(statement.text, "GOTO");
  const long gosubAt = gotoAt != 0 ? 0 : instr(statement.text, "GOSUB");
  if (gotoAt == 0 && gosubAt == 0) {
    translatePassThrough(translation, statement, group);
    return;
  }
  if (std::max(gotoAt, gosubAt) < statement.keywordEnd + 2) {
    refuseStatement("ON with nothing before GOTO or GOSUB");
  }
  if (gotoAt != 0) {
    translateOnGoto(statement, group, gotoAt);
  } else {
    translateOnGosub(statement, group, gosubAt);
  }
}

}  // namespace transbas
