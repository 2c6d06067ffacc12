#include "translate/statements/input.h"

#include "base/basic_text.h"
#include "base/errors.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"

namespace transbas {
namespace {

void takeVariables(std::string_view list, OutputGroup& group) {
  while (!list.empty()) {
    group.tailLine += inputDescriptor(list);
    long comma = instr(list, ",");
    if (comma == 0) {
      group.statementLine += list;
      group.statementLine += ',';
      list = {};
    } else {
      group.statementLine += left(list, comma);
      list = mid(list, comma + 1);
    }
  }
}

}  // namespace

std::string_view inputDescriptor(std::string_view rest) {
  if (left(rest, 3).find('$') != std::string_view::npos) return "A16,";
  if (!rest.empty() && rest.front() >= 'I' && rest.front() <= 'N') return "I10,";
  return "F16.6,";
}

void translateInput(Translation& translation, const Statement& statement, OutputGroup& group) {
  Catalogue& catalogue = translation.catalogue;
  const std::string& field = statement.field;
  const Label readLabel = catalogue.formatLabel;
  const std::string readHead = "READ (5," + readLabel.text + ") ";
  group.tailLine = labelField(readLabel.text) + "FORMAT (";
  renewFormatLabel(catalogue);
  const Label promptLabel = catalogue.formatLabel;
  group.leadLine1 = field + "WRITE (6," + promptLabel.text + ")";
  group.statementLine = kBlankField + readHead;
  group.leadLine2 = labelField(promptLabel.text) + "FORMAT (1X,";
  std::string_view list = mid(statement.text, statement.keywordEnd + 1);
  renewFormatLabel(catalogue);

  if (list.empty() || list.find('"') == std::string_view::npos) {
    // No prompt: the statement's label goes to the READ line.
    group.leadLine1.clear();
    group.leadLine2.clear();
    group.statementLine = field + readHead;
  } else {
    long closing = instr(list, "\"", 2);
    if (closing == 0) refuseStatement("a prompt that is not closed");
    long length = closing - 2;
    std::string_view prompt = mid(list, 2, length);
    group.leadLine2 += numberText(static_cast<float>(length));
    group.leadLine2 += 'H';
    group.leadLine2 += prompt;
    group.leadLine2 += ')';
    list = mid(list, closing + 2);
  }
  std::size_t formatLength = group.tailLine.size();
  takeVariables(list, group);
  // A READ without variables keeps its format whole: FORMAT ().
  if (group.tailLine.size() == formatLength) {
    group.tailLine += ')';
  } else {
    group.tailLine.back() = ')';
  }
  group.statementLine.pop_back();
}

}  // namespace transbas
