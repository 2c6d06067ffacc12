#include "control/conversion.h"

#include <algorithm>

#include "base/basic_text.h"
#include "control/console.h"
#include "control/files.h"
#include "control/keyboard.h"
#include "structure/splitter.h"

namespace transbas {
namespace {

// The column of position `position` of `line` as the console shows the line: each ESC before
// it is shown as the four characters \x1B.
int shownColumn(std::string_view line, long position) {
  std::string_view before = line.substr(0, static_cast<std::size_t>(position));
  return static_cast<int>(position + 3 * std::count(before.begin(), before.end(), '\x1b'));
}

}  // namespace

void SourceLineMap::addStretch(long sourceLine, long count) {
  if (count <= 0) return;
  long first = structuredLines_ + 1;
  structuredLines_ += count;
  stretches_.push_back({first, sourceLine, count, count == 1});
}

long SourceLineMap::sourceLineOf(long structuredLine) const {
  auto after = std::upper_bound(
      stretches_.begin(), stretches_.end(), structuredLine,
      [](long line, const Stretch& stretch) { return line < stretch.firstStructured; });
  if (after == stretches_.begin()) return 0;
  const Stretch& stretch = *(after - 1);
  long offset = structuredLine - stretch.firstStructured;
  if (offset >= stretch.count) return 0;
  return stretch.oneEach ? stretch.firstSource + offset : stretch.firstSource;
}

bool Conversion::run(LineReader& source) {
  // The statements cut off a line are its own bytes and blanks: plain when the line is.
  bool plain = true;
  auto emit = [this, &plain](std::string_view statement) { emitStructuredLine(statement, plain); };
  while (source.nextLine(line_)) {
    ++sourceLines_;
    // The indentation counts for a line that is cut and for the final END, which lines up
    // with the last line whose number is above 0.
    if (val(line_) > 0) endIndent_ = indentOf(line_);
    checkAbortKey(keyboard_);
    plain = Console::isPlain(line_);
    // Most lines go to the file as they are: they need no look at their statements.
    if (isWholeStatement(line_)) {
      emitStructuredLine(withoutTrailingBlanks(line_), plain);
      map_.add(sourceLines_, 1);
      continue;
    }
    long before = structuredLines_;
    if (auto refusal = splitLine(line_, indentOf(line_), emit)) {
      showMultipleIfWarning(*refusal);
      refusal_ = std::move(refusal);
      return false;
    }
    map_.add(sourceLines_, structuredLines_ - before);
  }
  return true;
}

void Conversion::emitStructuredLine(std::string_view line, bool plain) {
  ++structuredLines_;
  console_.printLine(line, plain);
  // Only the last line's END counts: the file still keeps that line when the stage ends.
  if (structuredFile_) {
    structuredFile_->writeLine(line);
  } else {
    lastHoldsEnd_ = holdsEnd(line);
  }
}

void Conversion::addFinalEnd() {
  const bool endHeld = structuredFile_ ? holdsEnd(structuredFile_->lastLine()) : lastHoldsEnd_;
  if (!endHeld) emitStructuredLine(endLine(endIndent_), true);
}

void Conversion::showMultipleIfWarning(const MultipleIf& refusal) {
  console_.setColour(Colour::kLightMagenta);
  console_.printLine();
  console_.printLine("* * * * *   WARNING!   * * * * *");
  console_.printLine();
  console_.print("Line");
  // The number of the refused line is read only here, where it is shown.
  console_.print(numberItem(val(line_)));
  console_.printLine("contains multiple IF commands;  it cannot be processed.");
  console_.setColour(Colour::kNormal);
  console_.printLine();
  console_.printLine(refusal.changedLine);
  console_.setColour(Colour::kBlinkingYellow);
  console_.tabTo(shownColumn(refusal.changedLine, refusal.firstIf) + 1);
  console_.print("^^");
  console_.tabTo(shownColumn(refusal.changedLine, refusal.ifAfterThen) + 1);
  console_.print("^^");
  console_.printLine();
  console_.setColour(Colour::kNormal);
  console_.printLine();
}

}  // namespace transbas
