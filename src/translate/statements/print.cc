#include "translate/statements/print.h"

#include "base/basic_text.h"
#include "base/errors.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"
#include "translate/statements/format.h"

namespace transbas {
namespace {

// Removes up to the first ")" and the character after it, as TAB( and SPC( items end.
void skipPastParenthesis(std::string_view& list) {
  list = mid(list, instr(list, ")") + 2);
}

// An expression ends at the first "," or ";" after it, but only while a ";" is left in the
// list: after the last ";" the rest of the list is one expression, commas and all.
// `semicolonsLeft` is false once `list` holds no ";", which the caller knows from the last
// one's place; each item is then found by a search that stops at its own end, so the items of
// a long list cost their length once.
void takeExpression(std::string_view& list, bool semicolonsLeft, OutputGroup& group) {
  group.tailLine += printDescriptor(list);
  std::size_t end = semicolonsLeft ? list.find_first_of(",;") : std::string_view::npos;
  if (end == std::string_view::npos) {
    group.statementLine += list;
    group.statementLine += ',';
    list = {};
    return;
  }
  group.statementLine += list.substr(0, end);
  group.statementLine += ',';
  list.remove_prefix(end + 1);
}

void finishPrintLines(OutputGroup& group) {
  group.tailLine.back() = ')';
  std::string& line = group.statementLine;
  line.pop_back();
  while (!line.empty() && (line.back() == ',' || line.back() == ';')) line.pop_back();
}

}  // namespace

std::string_view printDescriptor(std::string_view rest) {
  return itemDescriptor(rest, "A6,");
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
  // Where the list's last ";" stands, counted from its end.
  const std::size_t lastSemicolon = list.rfind(';');
  const std::size_t afterLastSemicolon =
      lastSemicolon == std::string_view::npos ? list.size() : list.size() - lastSemicolon - 1;
  while (!list.empty()) {
    if (list.front() == '"') {
      // The separator after the closing quote goes with the text.
      takeHollerith(list, group.tailLine);
      group.tailLine += ',';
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
      takeExpression(list, list.size() > afterLastSemicolon, group);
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
