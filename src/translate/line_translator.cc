#include "translate/line_translator.h"

#include <array>
#include <cstdint>
#include <utility>

#include "base/basic_text.h"
#include "base/errors.h"
#include "translate/catalogue.h"
#include "translate/statement_text.h"
#include "translate/statements/for_next.h"
#include "translate/statements/gosub_on.h"
#include "translate/statements/if.h"
#include "translate/statements/input.h"
#include "translate/statements/print.h"

namespace transbas {
namespace {

struct FunctionName {
  std::string_view basic;
  std::string_view fortran;
};

constexpr FunctionName kFunctionNameTable[] = {
    {"^", "**"},       {"INT(", "AINT("}, {"SQR(", "SQRT("},
    {"SGN(", "SIGN("}, {"ATN(", "ATAN("}, {"LOG", "ALOG"},
};

// The keywords in the order they are tested; the first that applies decides. A replacement
// is the FORTRAN word a pass-through puts in the keyword's place.
struct DispatchEntry {
  std::string_view keyword;
  const char* replacement;
  const char* unit;
  void (*translate)(Translation&, const Statement&, OutputGroup&);
};

constexpr DispatchEntry kDispatchTable[] = {
    {"LET", "", nullptr, translatePassThrough},
    {"DIM", "DIMENSION", nullptr, translatePassThrough},
    {"END", "STOP", nullptr, translatePassThrough},
    {"ON", nullptr, nullptr, translateOn},
    {"NEXT", nullptr, nullptr, translateNext},
    {"FOR", nullptr, nullptr, translateFor},
    {"GOTO", "GO TO", nullptr, translatePassThrough},
    {"PRINT", nullptr, "6", translatePrint},
    {"LPRINT", nullptr, "7", translatePrint},
    {"INPUT", nullptr, nullptr, translateInput},
    {"CLS", nullptr, "6", translateCls},
    {"IF", nullptr, nullptr, translateIf},
    {"GOSUB", nullptr, nullptr, translateGosub},
};

// A BASIC name of the table can only stand in a text that holds its last character, and these
// are few ("^", "(", "G"): each is given a bit, and most statements are passed over after one
// look at each of their characters.
constexpr auto kNameEndBit = [] {
  std::array<std::uint32_t, 256> bits{};
  int next = 0;
  for (const auto& pair : kFunctionNameTable) {
    auto& bit = bits[static_cast<unsigned char>(pair.basic.back())];
    if (bit == 0) bit = std::uint32_t{1} << next++;
  }
  return bits;
}();

std::uint32_t nameEndsIn(std::string_view text) {
  std::uint32_t present = 0;
  for (char c : text) present |= kNameEndBit[static_cast<unsigned char>(c)];
  return present;
}

// In place, so that a statement without any of the names is neither copied nor allocated;
// *out is the working text, which keeps its storage from call to call.
void substituteInPlace(std::string& text, std::string& out) {
  std::uint32_t present = nameEndsIn(text);
  if (present == 0) return;
  for (const auto& pair : kFunctionNameTable) {
    if ((present & kNameEndBit[static_cast<unsigned char>(pair.basic.back())]) == 0) continue;
    std::size_t at = text.find(pair.basic);
    if (at == std::string::npos) continue;
    // The search goes on behind each inserted text, so it never finds its own replacement.
    out.clear();
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find(pair.basic, from)) {
      out.append(text, from, at - from);
      out.append(pair.fortran);
      from = at + pair.basic.size();
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
    // What the replacement took away can only leave a bit set for nothing; what it put in
    // may hold a last character of a later name.
    present |= nameEndsIn(pair.fortran);
  }
}

void poll(const Translation& translation) {
  if (translation.poll) translation.poll();
}

// Takes the keyword of `text` and hands the statement to its translator.
void dispatch(Translation& translation, std::string_view text, std::string field, float lineNumber,
              OutputGroup& group) {
  group.leadLine1.clear();
  group.leadLine2.clear();
  group.tailLine.clear();
  group.statementLine = field;
  poll(translation);
  Statement statement;
  statement.text = text;
  statement.field = std::move(field);
  statement.lineNumber = lineNumber;
  statement.keyword = keywordOf(text);
  statement.keywordEnd = static_cast<long>(statement.keyword.size()) + 1;

  for (const auto& entry : kDispatchTable) {
    if (statement.keyword != entry.keyword) continue;
    if (entry.replacement) statement.keyword = entry.replacement;
    if (entry.unit) statement.unit = entry.unit;
    entry.translate(translation, statement, group);
    return;
  }
  if (text.starts_with("REM")) {
    translateComment(statement, 3, group);
  } else if (text.starts_with("'")) {
    translateComment(statement, 1, group);
  } else {
    translatePassThrough(translation, statement, group);
  }
}

// The line in the group's basicText made ready and dispatched; false for a line too short to
// give FORTRAN.
bool translateGroup(Translation& translation) {
  OutputGroup& group = translation.group;
  const std::string& line = group.basicText;
  if (line.size() < 2) return false;
  group.preLines.clear();
  group.postLines.clear();
  group.clauseTails.clear();
  group.isComplete = true;
  const float lineNumber = val(line);
  poll(translation);
  std::string field;
  if (lineNumber != 0) {
    translation.labelEnd = instr(line, " ");
    if (translation.labelEnd == 0) refuseStatement("a numbered line without a blank");
    field = labelField(left(line, translation.labelEnd - 1));
    translation.statementText = withoutLeadingBlanks(mid(line, translation.labelEnd + 1));
  } else {
    field = kBlankField;
    translation.statementText = withoutLeadingBlanks(mid(line, translation.labelEnd + 1));
    poll(translation);
  }
  // No GOSUB target reads as 0, so an unnumbered line never starts a subroutine.
  if (lineNumber != 0 && isSubroutineStart(translation.catalogue, lineNumber)) {
    group.preLines.push_back(kBlankField + "END");
    group.preLines.push_back(kBlankField + "SUBROUTINE S" + numberText(lineNumber));
  }
  substituteInPlace(translation.statementText, translation.scratch);
  dispatch(translation, translation.statementText, std::move(field), lineNumber, group);
  return true;
}

}  // namespace

std::string substituteFunctionNames(std::string_view statement) {
  std::string text(statement);
  std::string scratch;
  substituteInPlace(text, scratch);
  return text;
}

const OutputGroup* translateLine(Translation& translation, std::string_view line) {
  translation.group.basicText.assign(line);
  return translateGroup(translation) ? &translation.group : nullptr;
}

void translateProgram(const NextLine& next, Translation& translation,
                      const std::function<void(const OutputGroup&)>& emit) {
  // Each line is read straight into the group, which shows it beside its FORTRAN lines.
  std::string& line = translation.group.basicText;
  long index = 0;
  while (next(line)) {
    ++index;
    try {
      if (translateGroup(translation)) emit(translation.group);
    } catch (RunError& error) {
      attachLine(error, index, line);
      throw;
    }
  }
}

OutputGroup finalEndGroup() {
  OutputGroup group;
  group.statementLine = kBlankField + "END";
  return group;
}

void dispatchStatement(Translation& translation, std::string_view text, std::string field,
                       OutputGroup& group) {
  dispatch(translation, text, std::move(field), 0, group);
}

void translatePassThrough(Translation&, const Statement& statement, OutputGroup& group) {
  group.statementLine += statement.keyword;
  group.statementLine += mid(statement.text, statement.keywordEnd);
}

void translateComment(const Statement& statement, long skip, OutputGroup& group) {
  std::string_view comment = mid(statement.text, skip + 1);
  while (!comment.empty() && comment.front() == ' ') comment.remove_prefix(1);
  group.statementLine = "C     ";
  group.statementLine += comment;
  if (group.isComplete) {
    if (statement.lineNumber != 0) group.tailLine = statement.field + "CONTINUE";
  } else if (statement.field != kBlankField) {
    // A comment in an IF clause is a landing point: its CONTINUE stays right behind it.
    addPostLine(group, statement.field + "CONTINUE");
  }
}

}  // namespace transbas
