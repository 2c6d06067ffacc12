#include "translate/statements/print.h"

#include "base/basic_text.h"
#include "base/errors.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"

namespace transbas {
namespace {

bool startsWithIntegerLetter(std::string_view rest) {
  return !rest.empty() && rest.front() >= 'I' && rest.front() <= 'N';
}

// A quoted text becomes a Hollerith constant; the character after the closing quote (the
// separator) goes with it.
void takeQuotedText(std::string_view& list, std::string& tailLine) {
  long closing = instr(list, "\"", 2);
  if (closing == 0) refuseStatement("a quoted text that is not closed");
  long length = closing - 2;
  std::string_view text = mid(list, 2, length);
  tailLine += numberText(static_cast<float>(length));
  tailLine += 'H';
  tailLine += text;
  tailLine += ',';
  list = mid(list, closing + 2);
}

// Removes up to the first ")" and the character after it, as TAB( and SPC( items end.
void skipPastParenthesis(std::string_view& list) {
  list = mid(list, instr(list, ")") + 2);
}

void takeExpression(std::string_view& list, OutputGroup& group) {
  group.tailLine += printDescriptor(list);
  long semicolon = instr(list, ";");
  long comma = instr(list, ",");
  if (semicolon == 0) {
    group.statementLine += list;
    group.statementLine += ',';
    list = {};
    return;
  }
  long end = (comma != 0 && comma < semicolon) ? comma : semicolon;
  group.statementLine += left(list, end - 1);
  group.statementLine += ',';
  list = mid(list, end + 1);
}

void finishPrintLines(OutputGroup& group) {
  group.tailLine.back() = ')';
  std::string& line = group.statementLine;
  line.pop_back();
  while (!line.empty() && (line.back() == ',' || line.back() == ';')) line.pop_back();
}

}  // namespace

std::string_view printDescriptor(std::string_view rest) {
  if (left(rest, 3).find('$') != std::string_view::npos) return "A6,";
  if (startsWithIntegerLetter(rest)) return "I10,";
  return "F16.6,";
}

void translatePrint(Translation& translation, const Statement& statement, OutputGroup& group) {
  Catalogue& catalogue = translation.catalogue;
  const Label format = catalogue.formatLabel;
  group.tailLine = labelField(format.text) + "FORMAT (1X,";
  renewFormatLabel(catalogue);
  group.statementLine += "WRITE (";
  group.statementLine += statement.unit;
  group.statementLine += "," + format.text + ") ";

  std::string_view list = mid(statement.text, statement.keywordEnd + 1);
  while (!list.empty()) {
    if (list.front() == '"') {
      takeQuotedText(list, group.tailLine);
    } else if (left(list, 4) == "TAB(") {
      skipPastParenthesis(list);
    } else if (left(list, 5) == "USING") {
      long semicolon = instr(list, ";");
      // Without a ";" the USING clause has no end: the rest of the list is dropped.
      list = semicolon != 0 ? mid(list, semicolon + 1) : std::string_view();
    } else if (left(list, 4) == "SPC(") {
      group.tailLine += numberText(val(mid(list, 5)));
      group.tailLine += "X,";
      skipPastParenthesis(list);
    } else {
      takeExpression(list, group);
    }
  }
  finishPrintLines(group);
}

void translateCls(Translation& translation, const Statement& statement, OutputGroup& group) {
  Catalogue& catalogue = translation.catalogue;
  const Label format = catalogue.formatLabel;
  group.tailLine = labelField(format.text) + "FORMAT (1H1)";
  group.statementLine += "WRITE (";
  group.statementLine += statement.unit;
  group.statementLine += "," + format.text + ")";
  renewFormatLabel(catalogue);
}

}  // namespace transbas
