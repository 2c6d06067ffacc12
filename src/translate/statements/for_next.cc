#include "translate/statements/for_next.h"

#include <string>
#include <string_view>

#include "base/basic_text.h"
#include "base/errors.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"
#include "translate/statement_text.h"

namespace transbas {
void translateFor(Translation& translation, const Statement& statement, OutputGroup& group) {
  const std::string loopLabel = takeLoopLabel(translation.catalogue);
  const std::string& field = statement.field;
  const std::string_view text = statement.text;
  const long keywordEnd = statement.keywordEnd;

  // The statement is taken apart by position only: the first "=", the blanks after it and
  // the word STEP wherever it stands.
  long equals = instr(text, "=");
  if (equals == 0) refuseStatement("FOR without =");
  long blank1 = instr(text, " ", equals);
  if (blank1 == 0) refuseStatement("FOR without a blank after its first value");
  std::string_view variable = mid(text, keywordEnd + 1, equals - keywordEnd - 1);
  std::string_view first = mid(text, equals + 1, blank1 - equals - 1);
  long blank2 = instr(text, " ", blank1 + 1);
  long blank3 = instr(text, " ", blank2 + 1);
  if (blank3 == 0) blank3 = static_cast<long>(text.size()) + 1;
  std::string_view last = mid(text, blank2 + 1, blank3 - blank2 - 1);
  long step = instr(text, "STEP");

  group.preLines.push_back(field + "KFIRST=IFIX(" + std::string(first) + ")");
  group.preLines.push_back(kBlankField + "KLAST=IFIX(" + std::string(last) + ")");
  if (step != 0) {
    group.preLines.push_back(kBlankField + "KSTEP=IFIX(" + std::string(mid(text, step + 5)) + ")");
  }
  group.statementLine = kBlankField + "DO " + loopLabel + " K" + loopLabel + "=KFIRST,KLAST";
  if (step != 0) group.statementLine += ",KSTEP";
  group.postLines.clear();
  addPostLine(group, kBlankField + std::string(variable) + "=FLOAT(K" + loopLabel + ")");
}

void translateNext(Translation& translation, const Statement& statement, OutputGroup& group) {
  // Each loop the NEXT closes ends on a CONTINUE of its own label, which replaces the line's.
  // In an IF clause the NEXT may be given a label of the IF, a jump target: a CONTINUE of
  // that label comes first.
  const bool labelGiven = !group.isComplete && statement.field != kBlankField;
  const std::string first = labelField(takeLoopLabel(translation.catalogue)) + "CONTINUE";
  if (labelGiven) {
    group.statementLine = statement.field + "CONTINUE";
    addPostLine(group, first);
  } else {
    group.statementLine = first;
  }
  for (int loop = loopsClosedByNext(statement.text); loop > 1; --loop) {
    addPostLine(group, labelField(takeLoopLabel(translation.catalogue)) + "CONTINUE");
  }
}

}  // namespace transbas
