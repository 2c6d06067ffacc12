#include "translate/statements/gosub_on.h"

#include <string>
#include <string_view>

#include "base/basic_text.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"

namespace transbas {
namespace {

const std::string kBlankField(6, ' ');

// The target list after the word, cut before the first ":".
std::string_view targetList(std::string_view statement, long start) {
  std::string_view list = mid(statement, start);
  return list.substr(0, list.find(':'));
}

// The text between the blank after ON and the blank before GOTO or GOSUB; an ON with
// nothing there makes the cut fail.
std::string_view onExpression(const StatementContext& context, long wordAt) {
  return mid(context.statementText, context.keywordEnd + 1, wordAt - context.keywordEnd - 2);
}

void translateOnGoto(StatementContext& context, OutputGroup& group, long gotoAt) {
  std::string_view list = targetList(context.statementText, gotoAt + 5);
  std::string_view expression = onExpression(context, gotoAt);
  addPreLine(group, group.statementLine + "KGOTO=IFIX(" + std::string(expression) + ")");
  group.statementLine = kBlankField + "GO TO (" + std::string(list) + "), KGOTO";
}

void translateOnGosub(StatementContext& context, OutputGroup& group, long gosubAt) {
  std::string_view list = targetList(context.statementText, gosubAt + 6);
  std::string_view expression = onExpression(context, gosubAt);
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

void translateGosub(Translation& translation, OutputGroup& group) {
  StatementContext& context = translation.context;
  float target = val(mid(context.statementText, context.keywordEnd + 1));
  group.statementLine += "CALL S" + numberText(target);
}

void translateOn(Translation& translation, OutputGroup& group) {
  StatementContext& context = translation.context;
  if (long gotoAt = instr(context.statementText, "GOTO")) {
    translateOnGoto(context, group, gotoAt);
  } else if (long gosubAt = instr(context.statementText, "GOSUB")) {
    translateOnGosub(context, group, gosubAt);
  } else {
    translatePassThrough(translation, group);
  }
}

}  // namespace transbas
