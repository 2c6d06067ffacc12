#include "translate/catalogue.h"

#include <optional>
#include <utility>

#include "base/basic_text.h"
#include "base/byte_search.h"
#include "base/errors.h"
#include "translate/line_translator.h"
#include "translate/statement_text.h"

namespace transbas {
namespace {

template <typename Entry>
void append(std::vector<Entry>& table, std::size_t capacity, ErrorKind full, Entry value) {
  if (table.size() >= capacity) throw RunError(full);
  table.push_back(value);
}

// The marks of one line, handed on in pieces: a line of many GOSUB lists shows far more marks
// than it has bytes, and no more than a piece of them is held.
class Marks {
 public:
  explicit Marks(const MarksShown& show) : show_(show) {}
  void add(char mark) {
    marks_ += mark;
    if (marks_.size() >= kPiece) handOn();
  }
  void handOn() {
    if (!marks_.empty() && show_) show_(marks_);
    marks_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 16 * 1024;
  const MarksShown& show_;
  std::string marks_;
};

void recordLoops(Catalogue& catalogue, std::string_view statement, float lineNumber, Marks& marks,
                 int ifDepth);

// The FOR and NEXT statements of an IF's clauses, those the translation translates. The
// translation substitutes the function names before it takes the IF apart, and so does this.
void recordClauseLoops(Catalogue& catalogue, std::string_view statement, Marks& marks,
                       int ifDepth) {
  if (ifDepth > kMaxIfDepth) return;  // the translation stops there
  const std::string substituted = ifDepth == 1 ? substituteFunctionNames(statement) : "";
  std::optional<IfParts> parts = takeIfApart(ifDepth == 1 ? substituted : statement);
  if (!parts) return;
  auto record = [&](std::string_view clauseStatement) {
    recordLoops(catalogue, clauseStatement, 0, marks, ifDepth + 1);
  };
  if (parts->thenHasStatements()) forEachClauseStatement(parts->thenClause, record);
  if (parts->elseHasStatements()) forEachClauseStatement(parts->elseClause, record);
}

// A NEXT on an unnumbered line or in a clause is recorded with 0: the nesting pass gives it
// a fresh label. Each further loop a NEXT closes counts as such a NEXT.
void recordLoops(Catalogue& catalogue, std::string_view statement, float lineNumber, Marks& marks,
                 int ifDepth) {
  // No keyword looked for here is longer than four characters: the first five decide.
  const std::string_view keyword = keywordOf(statement.substr(0, 5));
  if (keyword == "FOR") {
    append(catalogue.loopTable, kLoopTableCapacity, ErrorKind::kLoopTableFull,
           LoopEntry{LoopEntry::Kind::kFor, std::nullopt});
    marks.add('(');
  } else if (keyword == "NEXT") {
    for (int loop = loopsClosedByNext(statement); loop > 0; --loop) {
      append(catalogue.loopTable, kLoopTableCapacity, ErrorKind::kLoopTableFull,
             LoopEntry{LoopEntry::Kind::kNext, lineNumber});
      marks.add(')');
      lineNumber = 0;
    }
  } else if (keyword == "IF") {
    recordClauseLoops(catalogue, statement, marks, ifDepth + 1);
  }
}

// Each item of the target list after one GOSUB: ":" shown, its number recorded once.
// An item that reads as 0 (the word GOSUB in a text or comment) is not a target.
void collectTargets(Catalogue& catalogue, std::string_view list, Marks& marks) {
  for (;;) {
    std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    marks.add(':');
    float target = val(item);
    if (target != 0 && !catalogue.subroutineTable.contains(target)) {
      append(catalogue.subroutineTable, kSubroutineTableCapacity, ErrorKind::kSubroutineTableFull,
             target);
    }
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

void NumberSet::insert(float value) {
  if (contains(value)) return;
  reserveOneMore();
  std::size_t at = home(value);
  while (slots_[at].used) at = (at + 1) & (slots_.size() - 1);
  slots_[at] = Slot{value, true};
  ++count_;
}

void NumberSet::reserveOneMore() {
  if (4 * (count_ + 1) <= 3 * slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  shift_ = old.empty() ? 6 : shift_ + 1;
  slots_.assign(std::size_t{1} << shift_, Slot{});
  for (const Slot& slot : old) {
    if (!slot.used) continue;
    std::size_t at = home(slot.value);
    while (slots_[at].used) at = (at + 1) & (slots_.size() - 1);
    slots_[at] = slot;
  }
}

void append(NumberTable& table, std::size_t capacity, ErrorKind full, float value) {
  if (table.size() >= capacity) throw RunError(full);
  table.entries.push_back(value);
  table.set.insert(value);
}

Label allocateLabel(Catalogue& catalogue, float candidate) {
  while (catalogue.lineCatalogue.contains(candidate)) candidate += 10;
  append(catalogue.lineCatalogue, kLineCatalogueCapacity, ErrorKind::kLabelTableFull, candidate);
  return Label{candidate, numberText(candidate)};
}

void renewFormatLabel(Catalogue& catalogue) {
  catalogue.formatLabel = allocateLabel(catalogue, catalogue.formatLabel.number + 10);
}

Label nextJumpLabel(Catalogue& catalogue) {
  catalogue.jumpLabel = allocateLabel(catalogue, catalogue.jumpLabel.number);
  return catalogue.jumpLabel;
}

std::string takeLoopLabel(Catalogue& catalogue) {
  std::size_t index = catalogue.loopCursor++;
  if (index == 0 || index > catalogue.loopTable.size()) return nextJumpLabel(catalogue).text;
  return numberText(catalogue.loopTable[index - 1].label.value_or(0));
}

bool isSubroutineStart(const Catalogue& catalogue, float lineNumber) {
  return catalogue.subroutineTable.contains(lineNumber);
}

std::string catalogueLine(Catalogue& catalogue, std::string_view line) {
  std::string marks;
  catalogueLine(catalogue, line, [&marks](std::string_view piece) { marks += piece; });
  return marks;
}

void catalogueLine(Catalogue& catalogue, std::string_view line, const MarksShown& show) {
  if (line.size() < 2) return;
  Marks marks(show);
  float lineNumber = val(line);
  // Each GOSUB is found by its B, which most lines hold few of.
  constexpr std::string_view kGosub = "GOSUB";
  for (std::size_t b = findAnyOf<'B'>(line, kGosub.size() - 1); b != std::string_view::npos;
       b = findAnyOf<'B'>(line, b + 1)) {
    if (line.substr(b + 1 - kGosub.size(), kGosub.size()) != kGosub) continue;
    const auto listStart = static_cast<long>(b) + 3;  // past the blank after GOSUB
    long colon = instr(line, ":", listStart);
    std::string_view list =
        colon != 0 ? mid(line, listStart, colon - listStart) : mid(line, listStart);
    collectTargets(catalogue, list, marks);
  }
  if (lineNumber > 0) {
    append(catalogue.lineCatalogue, kLineCatalogueCapacity, ErrorKind::kLabelTableFull, lineNumber);
    marks.add('.');
  }
  // The statement starts where the translation pass cuts it: a line with any number other
  // than 0 is cut at its own first blank.
  if (lineNumber != 0) catalogue.keywordPosition = instrBlank(line) + 1;
  std::string_view statement = withoutLeadingBlanks(mid(line, catalogue.keywordPosition));
  recordLoops(catalogue, statement, lineNumber, marks, 0);
  marks.handOn();
}

void finishCatalogue(Catalogue& catalogue, const CatalogueProgress& progress) {
  // Past the last line no line is to blame: the report says which step met the limit.
  try {
    catalogue.formatLabel = allocateLabel(catalogue, 15);
    catalogue.jumpLabel = allocateLabel(catalogue, 10);
  } catch (RunError& error) {
    error.detail = "met while choosing the first FORMAT and jump labels, after the last line";
    throw;
  }
  if (!catalogue.loopTable.empty() && progress.nestingStarts) progress.nestingStarts();
  try {
    nestLoops(catalogue, progress.marks);
  } catch (RunError& error) {
    error.detail = "met while giving the FOR and NEXT loops their labels, after the last line";
    throw;
  }
}

void nestLoops(Catalogue& catalogue, const std::function<void(std::string_view)>& marks) {
  catalogue.loopCursor = 1;
  auto& loops = catalogue.loopTable;
  auto isOpenFor = [](const LoopEntry& entry) {
    return entry.kind == LoopEntry::Kind::kFor && !entry.label;
  };
  for (std::size_t i = 0; i < loops.size(); ++i) {
    LoopEntry& next = loops[i];
    if (next.kind != LoopEntry::Kind::kNext) continue;
    if (next.label == 0) next.label = nextJumpLabel(catalogue).number;
    if (marks) marks(".");
    // A NEXT with no open FOR before it stays unpaired.
    for (std::size_t j = i; j > 0; --j) {
      if (isOpenFor(loops[j - 1])) {
        loops[j - 1].label = next.label;
        break;
      }
    }
  }
  // A loop that no NEXT closes still needs a label for its DO statement.
  for (LoopEntry& entry : loops) {
    if (isOpenFor(entry)) entry.label = nextJumpLabel(catalogue).number;
  }
}

}  // namespace transbas
