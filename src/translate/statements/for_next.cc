#include "translate/statements/for_next.h"

#include <string>
#include <string_view>

#include "base/basic_text.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"

namespace transbas {
namespace {

const std::string kBlankField(6, ' ');

}  // namespace

void translateFor(Translation& translation, OutputGroup& group) {
  StatementContext& context = translation.context;
  const std::string loopLabel = takeLoopLabel(translation.catalogue);
  const std::string field = group.statementLine;
  std::string_view statement = context.statementText;

  // The statement is taken apart by position only: the first "=", the blanks after it and
  // the word STEP wherever it stands.
  long equals = instr(statement, "=");
  std::string_view variable = mid(statement, context.keywordEnd + 1, equals - context.keywordEnd - 1);
  long blank1 = instr(statement, " ", equals);
  std::string_view first = mid(statement, equals + 1, blank1 - equals - 1);
  long blank2 = instr(statement, " ", blank1 + 1);
  long blank3 = instr(statement, " ", blank2 + 1);
  if (blank3 == 0) blank3 = static_cast<long>(statement.size()) + 1;
  std::string_view last = mid(statement, blank2 + 1, blank3 - blank2 - 1);
  long step = instr(statement, "STEP");

  addPreLine(group, field + "KFIRST=IFIX(" + std::string(first) + ")");
  addPreLine(group, kBlankField + "KLAST=IFIX(" + std::string(last) + ")");
  if (step != 0) {
    addPreLine(group, kBlankField + "KSTEP=IFIX(" + std::string(mid(statement, step + 5)) + ")");
  }
  group.statementLine = kBlankField + "DO " + loopLabel + " K" + loopLabel + "=KFIRST,KLAST";
  if (step != 0) group.statementLine += ",KSTEP";
  group.postLines.clear();
  addPostLine(group, kBlankField + std::string(variable) + "=FLOAT(K" + loopLabel + ")");
}

void translateNext(Translation& translation, OutputGroup& group) {
  StatementContext& context = translation.context;
  context.labelText = takeLoopLabel(translation.catalogue);
  group.statementLine = labelField(context.labelText) + "CONTINUE";
}

}  // namespace transbas
