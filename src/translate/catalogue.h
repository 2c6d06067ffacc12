// The program catalogue: the labels in use, the GOSUB targets, the FOR and NEXT statements
// in file order, and the label allocator that hands out labels colliding with none of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "structure/line_source.h"

namespace transbas {

inline constexpr std::size_t kLineCatalogueCapacity = 99'999;
inline constexpr std::size_t kSubroutineTableCapacity = 9'999;
inline constexpr std::size_t kLoopTableCapacity = 9'999;

struct Label {
  float number = 0;
  std::string text;
};

// One FOR or NEXT statement, in file order. The nesting pass gives every entry the label of
// its loop's end: a NEXT its own line's number (or a fresh label on an unnumbered line), the
// FOR it closes the same, and a FOR that no NEXT closes a fresh label.
struct LoopEntry {
  enum class Kind { kFor, kNext };
  Kind kind = Kind::kFor;
  // A NEXT's line number (0 on an unnumbered line) until nesting; a FOR's none until then.
  std::optional<float> label;
  bool operator==(const LoopEntry&) const = default;
};

// A set of numbers, equal as floats compare (0 and -0 are one number): open addressing with
// linear probing in a table of slots kept at most three quarters full, so that a look-up costs
// a few probes and a number added costs no allocation of its own.
class NumberSet {
 public:
  bool contains(float value) const {
    if (slots_.empty()) return false;
    for (std::size_t at = home(value);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (!slot.used) return false;
      if (slot.value == value) return true;
    }
  }
  // Adds `value` unless the set holds it already.
  void insert(float value);
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    float value = 0;
    bool used = false;
  };
  // The slot a value's probe starts at.
  std::size_t home(float value) const {
    // 0 and -0 have other bits but are one number; the top bits of a multiplicative hash
    // spread numbers that differ in their low bits (100, 110, 120) over the table.
    const auto bits = std::bit_cast<std::uint32_t>(value + 0.0f);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> (64 - shift_));
  }
  // Makes room for one more number: the table doubles once it would be more than three
  // quarters full.
  void reserveOneMore();

  std::vector<Slot> slots_;  // empty, or a power of two of them
  int shift_ = 0;            // log2 of the number of slots
  std::size_t count_ = 0;
};

// Numbers in the order they were recorded, with a set beside them, so that a look-up in a
// table of tens of thousands of labels costs one probe, not a scan.
// Invariant: `set` holds exactly the values of `entries`.
struct NumberTable {
  std::vector<float> entries;
  NumberSet set;

  bool contains(float value) const { return set.contains(value); }
  std::size_t size() const { return entries.size(); }
};

struct Catalogue {
  NumberTable lineCatalogue;         // BASIC line numbers and every label handed out
  NumberTable subroutineTable;       // line numbers that a GOSUB reaches, each once
  std::vector<LoopEntry> loopTable;  // one entry per FOR and NEXT, in file order
  std::size_t loopCursor = 1;        // 1-based: the entry the next FOR or NEXT takes
  Label formatLabel;                 // the label the next FORMAT statement bears
  Label jumpLabel;                   // the latest label of the series from 10
  // Where the statement of a line starts: after the first blank of the last numbered line,
  // at the first character before any numbered line.
  long keywordPosition = 1;
};

// Appends `value`; throws RunError `full` when `capacity` entries are in use.
void append(NumberTable& table, std::size_t capacity, ErrorKind full, float value);

// The first of candidate, candidate + 10, ... that is not in the LineCatalogue, recorded
// there. Throws RunError kLabelTableFull when the catalogue is full.
Label allocateLabel(Catalogue& catalogue, float candidate);
// The next FORMAT label: allocateLabel from the current one + 10.
void renewFormatLabel(Catalogue& catalogue);
// A fresh label of the jump series, which becomes the JumpLabel.
Label nextJumpLabel(Catalogue& catalogue);
// The label of the loop entry at loopCursor, advancing the cursor. An entry the catalogue
// never recorded gets a fresh jump label.
std::string takeLoopLabel(Catalogue& catalogue);
bool isSubroutineStart(const Catalogue& catalogue, float lineNumber);

// Takes the progress marks of the catalogue as they are made, in pieces.
using MarksShown = std::function<void(std::string_view)>;

// Records one structured line and hands its progress marks to `show`, in pieces of bounded
// size: ":" per GOSUB target item, "." when numbered, "(" for each FOR and ")" for each loop
// a NEXT closes, also in the clauses of an IF, where the translation will translate them. A
// line of fewer than two characters gives no FORTRAN and is passed over. Table overflows
// throw RunError; the marks of that line are then not all shown.
void catalogueLine(Catalogue& catalogue, std::string_view line, const MarksShown& show);
// The same, with the marks returned whole.
std::string catalogueLine(Catalogue& catalogue, std::string_view line);

// What the catalogue shows while it is built, and the Esc poll; each may be left empty.
struct CatalogueProgress {
  EscPoll poll;                                 // once per line
  std::function<void(std::string_view)> marks;  // the marks of a line, then those of the loops
  std::function<void()> nestingStarts;          // before the loops' marks; only when there are any
};

// What follows the catalogue pass: the first FORMAT and jump labels, then the nesting pass.
void finishCatalogue(Catalogue& catalogue, const CatalogueProgress& progress);

// The catalogue pass over every line `next` gives (a NextLine, or any callable like it),
// then finishCatalogue. Esc throws AbortRequested; a RunError carries the line (counted from
// 1) it happened on.
template <typename Next>
Catalogue catalogueProgram(Next&& next, const CatalogueProgress& progress = {}) {
  Catalogue catalogue;
  std::string_view line;
  long index = 0;
  while (next(line)) {
    ++index;
    if (progress.poll) progress.poll();
    try {
      catalogueLine(catalogue, line, progress.marks);
    } catch (RunError& error) {
      attachLine(error, index, line);
      throw;
    }
  }
  finishCatalogue(catalogue, progress);
  return catalogue;
}

// Pairs every NEXT with the innermost FOR still open before it and labels the loop ends;
// one "." mark per NEXT.
void nestLoops(Catalogue& catalogue, const std::function<void(std::string_view)>& marks = {});

}  // namespace transbas
