#include "translate/line_translator.h"

#include <algorithm>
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
// Every name ends in "(", "^" or "G": the substitution looks for these.
static_assert([] {
  for (const auto& pair : kFunctionNameTable) {
    const char last = pair.basic.back();
    if (last != '(' && last != '^' && last != 'G') return false;
  }
  return true;
}());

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

// Most statements are assignments, whose first blank, if any, comes after more characters
// than any keyword of the table has: they are no keyword of it.
constexpr std::size_t kLongestKeyword = [] {
  std::size_t longest = 0;
  for (const auto& entry : kDispatchTable) longest = std::max(longest, entry.keyword.size());
  return longest;
}();

// No two names of the table can overlap in a text (none ends with the start of another, or of
// itself), nor can a replacement make one with what stands beside it: so one pass from left to
// right replaces exactly what the table's order of passes would. Each name is found by its
// last character, which only names of the table end with.
constexpr bool kNamesOverlap = [] {
  for (const auto& first : kFunctionNameTable) {
    for (const auto& second : kFunctionNameTable) {
      for (std::size_t k = 1; k < first.basic.size() && k < second.basic.size(); ++k) {
        if (first.basic.substr(first.basic.size() - k) == second.basic.substr(0, k)) return true;
      }
    }
  }
  return false;
}();
static_assert(!kNamesOverlap);

// The name of the table that ends at offset `end` of `text` and starts at or after `from`.
const FunctionName* nameEndingAt(std::string_view text, std::size_t from, std::size_t end) {
  for (const FunctionName& pair : kFunctionNameTable) {
    const std::string_view name = pair.basic;
    if (name.back() != text[end] || end + 1 < from + name.size()) continue;
    const char* start = text.data() + end + 1 - name.size();
    if (std::equal(name.begin(), name.end() - 1, start)) return &pair;
  }
  return nullptr;
}

// `in` itself when it holds none of the names, so that such a statement is neither copied nor
// allocated; else the text with them replaced, made in *out, which keeps its storage from call
// to call.
std::string_view substituted(std::string_view in, std::string& out) {
  std::size_t copied = 0;  // the text before this offset is in *out, replaced
  bool changed = false;
  for (std::size_t end = findAnyOf<'(', '^', 'G'>(in); end != std::string_view::npos;
       end = findAnyOf<'(', '^', 'G'>(in, end + 1)) {
    const FunctionName* name = nameEndingAt(in, copied, end);
    if (!name) continue;
    if (!changed) out.clear();
    changed = true;
    out.append(in.substr(copied, end + 1 - name->basic.size() - copied));
    out.append(name->fortran);
    copied = end + 1;
  }
  if (!changed) return in;
  out.append(in.substr(copied));
  return out;
}

void poll(const Translation& translation) {
  if (translation.poll) translation.poll();
}

// Takes the keyword of `text` and hands the statement to its translator.
void dispatch(Translation& translation, std::string_view text, std::string_view field,
              float lineNumber, OutputGroup& group) {
  group.leadLine1.clear();
  group.leadLine2.clear();
  group.tailLine.clear();
  group.statementLine.clear();
  group.statementLine.append(field);
  poll(translation);
  Statement statement;
  statement.text = text;
  statement.field = field;
  statement.lineNumber = lineNumber;
  // A first word longer than any keyword of the table (an assignment, most often) is looked
  // for no further: the statement is passed through whole. Only the bytes that decide it are
  // looked at, eight with the table as it is, in one go.
  const std::size_t blank = findAnyOf<' '>(text.substr(0, kLongestKeyword + 2));
  statement.keyword = blank <= kLongestKeyword ? text.substr(0, blank) : text;
  statement.keywordEnd = static_cast<long>(statement.keyword.size()) + 1;

  if (!statement.keyword.empty() && statement.keyword.size() <= kLongestKeyword) {
    for (const auto& entry : kDispatchTable) {
      if (statement.keyword.front() != entry.keyword.front() ||
          statement.keyword != entry.keyword) {
        continue;
      }
      if (entry.replacement) statement.keyword = entry.replacement;
      if (entry.unit) statement.unit = entry.unit;
      entry.translate(translation, statement, group);
      return;
    }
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
bool prepareAndDispatch(Translation& translation) {
  OutputGroup& group = translation.group;
  const std::string_view line = group.basicText;
  if (line.size() < 2) return false;
  group.preLines.clear();
  group.postLines.clear();
  group.clauseTails.clear();
  group.isComplete = true;
  const float lineNumber = val(line);
  poll(translation);
  std::string numberedField;
  std::string_view field = kBlankField;
  if (lineNumber != 0) {
    translation.labelEnd = instrBlank(line);
    if (translation.labelEnd == 0) refuseStatement("a numbered line without a blank");
    numberedField = labelField(left(line, translation.labelEnd - 1));
    field = numberedField;
  } else {
    poll(translation);
  }
  const std::string_view statement = withoutLeadingBlanks(mid(line, translation.labelEnd + 1));
  // No GOSUB target reads as 0, so an unnumbered line never starts a subroutine.
  if (lineNumber != 0 && isSubroutineStart(translation.catalogue, lineNumber)) {
    group.preLines.push_back(kBlankField + "END");
    group.preLines.push_back(kBlankField + "SUBROUTINE S" + numberText(lineNumber));
  }
  translation.statementText = substituted(statement, translation.substituted);
  dispatch(translation, translation.statementText, field, lineNumber, group);
  return true;
}

}  // namespace

std::string substituteFunctionNames(std::string_view statement) {
  std::string out;
  return std::string(substituted(statement, out));
}

const OutputGroup* translateLine(Translation& translation, std::string_view line) {
  translation.group.basicText = line;
  return translateGroup(translation);
}

const OutputGroup* translateGroup(Translation& translation) {
  return prepareAndDispatch(translation) ? &translation.group : nullptr;
}

OutputGroup finalEndGroup() {
  OutputGroup group;
  group.statementLine = kBlankField + "END";
  return group;
}

void dispatchStatement(Translation& translation, std::string_view text, std::string_view field,
                       OutputGroup& group) {
  dispatch(translation, text, field, 0, group);
}

void translatePassThrough(Translation&, const Statement& statement, OutputGroup& group) {
  // A keyword that is the statement's own first word needs no joining to what follows it.
  if (statement.keyword.data() == statement.text.data()) {
    group.statementLine += statement.text;
    return;
  }
  group.statementLine += statement.keyword;
  group.statementLine += mid(statement.text, statement.keywordEnd);
}

void translateComment(const Statement& statement, long skip, OutputGroup& group) {
  std::string_view comment = mid(statement.text, skip + 1);
  while (!comment.empty() && comment.front() == ' ') comment.remove_prefix(1);
  group.statementLine = "C     ";
  group.statementLine += comment;
  if (group.isComplete) {
    if (statement.lineNumber != 0) group.tailLine = std::string(statement.field) + "CONTINUE";
  } else if (statement.field != kBlankField) {
    // A comment in an IF clause is a landing point: its CONTINUE stays right behind it.
    addPostLine(group, std::string(statement.field) + "CONTINUE");
  }
}

}  // namespace transbas
