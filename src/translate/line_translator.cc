#include "translate/line_translator.h"

#include <array>
#include <cstdint>
#include <utility>

#include "base/basic_text.h"
#include "base/errors.h"
#include "control/files.h"
#include "control/keyboard.h"
#include "translate/catalogue.h"
#include "translate/listing.h"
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
    {"^", "**"},       {"INT(", "AINT("}, {"SQR(", "SQRT("},  {"SGN(", "SIGN("},
    {"ATN(", "ATAN("}, {"LOG", "ALOG"},   {"<EOF>", "<EOF>"},
};

const std::string kBlankField(6, ' ');

// The keywords in the order they are tested; the first that applies decides. A replacement
// is the FORTRAN word a pass-through puts in the keyword's place.
struct DispatchEntry {
  std::string_view keyword;
  const char* replacement;
  const char* unit;
  void (*translate)(Translation&, OutputGroup&);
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
    if (pair.basic == "<EOF>") break;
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

// In place, so that a statement without any of the names is neither copied nor allocated.
void substituteInPlace(std::string& text) {
  std::uint32_t present = nameEndsIn(text);
  if (present == 0) return;
  // The pass is single-threaded; the scratch text keeps its storage from line to line.
  static std::string out;
  for (const auto& pair : kFunctionNameTable) {
    if (pair.basic == "<EOF>") break;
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

}  // namespace

std::string substituteFunctionNames(std::string_view statement) {
  std::string text(statement);
  substituteInPlace(text);
  return text;
}

bool prepareLine(Translation& translation, const std::string& line, OutputGroup& group) {
  StatementContext& context = translation.context;
  if (line.size() < 2) return false;
  if (&line != &group.basicText) group.basicText = line;
  group.preLines.clear();
  group.postLines.clear();
  group.clauseTails.clear();
  group.isComplete = true;
  context.lineNumber = val(line);
  checkAbortKey(translation.keyboard);
  if (context.lineNumber != 0) {
    context.labelEnd = instr(line, " ");
    context.labelText = left(line, context.labelEnd - 1);
    group.statementLine = labelField(context.labelText);
    context.statementText = mid(line, context.labelEnd + 1);
  } else {
    group.statementLine = kBlankField;
    context.statementText = mid(line, context.labelEnd + 1);
    checkAbortKey(translation.keyboard);
  }
  // No GOSUB target reads as 0, so an unnumbered line never starts a subroutine.
  if (context.lineNumber != 0 && isSubroutineStart(translation.catalogue, context.lineNumber)) {
    addPreLine(group, kBlankField + "END");
    addPreLine(group, kBlankField + "SUBROUTINE S" + numberText(context.lineNumber));
  }
  substituteInPlace(context.statementText);
  return true;
}

void dispatchStatement(Translation& translation, OutputGroup& group) {
  StatementContext& context = translation.context;
  group.leadLine1.clear();
  group.leadLine2.clear();
  group.tailLine.clear();
  if (!group.isComplete) {
    // A clause statement of an IF: its whole text is the statement. labelEnd is traded away
    // once; an IF inside a clause finds it 0 already.
    if (context.labelEnd != 0) std::swap(context.labelEnd, context.resumePosition);
    context.statementText = mid(group.basicText, context.labelEnd + 1);
  }
  checkAbortKey(translation.keyboard);
  const std::string& statement = context.statementText;
  long blank = instr(statement, " ");
  context.keywordEnd = blank != 0 ? blank : static_cast<long>(statement.size()) + 1;
  context.keyword = left(statement, context.keywordEnd - 1);

  for (const auto& entry : kDispatchTable) {
    if (context.keyword != entry.keyword) continue;
    if (entry.replacement) context.keyword = entry.replacement;
    if (entry.unit) context.unit = entry.unit;
    entry.translate(translation, group);
    return;
  }
  if (statement.starts_with("REM")) {
    context.commentSkip = 3;
    translateComment(translation, group);
  } else if (statement.starts_with("'")) {
    context.commentSkip = 1;
    translateComment(translation, group);
  } else {
    context.commentSkip = 0;
    translatePassThrough(translation, group);
  }
}

void translatePassThrough(Translation& translation, OutputGroup& group) {
  StatementContext& context = translation.context;
  std::string_view rest = mid(context.statementText, context.keywordEnd);
  group.statementLine += context.keyword;
  group.statementLine += rest;
  // Cut in place, so that the statement keeps its storage from line to line.
  std::string& statement = context.statementText;
  statement.erase(0, rest.empty() ? statement.size()
                                  : static_cast<std::size_t>(rest.data() - statement.data()));
}

void translateComment(Translation& translation, OutputGroup& group) {
  StatementContext& context = translation.context;
  std::string field = group.statementLine;
  std::string_view comment = mid(context.statementText, context.commentSkip + 1);
  while (!comment.empty() && comment.front() == ' ') comment.remove_prefix(1);
  group.statementLine = "C     ";
  group.statementLine += comment;
  if (group.isComplete) {
    if (context.lineNumber != 0) group.tailLine = field + "CONTINUE";
  } else if (field != kBlankField) {
    // A comment in an IF clause is a landing point: its CONTINUE stays right behind it.
    addPostLine(group, field + "CONTINUE");
  }
}

void translationPass(LineReader& file, const std::string& fileName, Translation& translation,
                     Listing& listing) {
  OutputGroup group;
  // Each line is read straight into the group, which shows it beside its FORTRAN lines.
  std::string& line = group.basicText;
  long index = 0;
  while (file.readLine(line)) {
    ++index;
    try {
      if (!prepareLine(translation, line, group)) continue;
      dispatchStatement(translation, group);
      listing.emitGroup(group);
    } catch (RunError& error) {
      attachLine(error, fileName, index, line);
      throw;
    }
  }
}

}  // namespace transbas
