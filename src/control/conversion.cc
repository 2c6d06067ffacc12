#include "control/conversion.h"

#include "base/basic_text.h"
#include "control/console.h"
#include "control/files.h"
#include "control/keyboard.h"
#include "structure/splitter.h"

namespace transbas {

bool Conversion::run(LineReader& source) {
  auto emit = [this](std::string_view statement) { emitStructuredLine(statement); };
  while (source.readLine(line_)) {
    indent_ = indentOf(line_);
    checkAbortKey(keyboard_);
    if (auto refusal = splitLine(line_, indent_, emit)) {
      showMultipleIfWarning(*refusal);
      return false;
    }
  }
  return true;
}

void Conversion::emitStructuredLine(std::string_view line) {
  console_.printLine(line);
  lastWritten_.assign(line);
  if (structuredFile_) structuredFile_->writeLine(line);
}

void Conversion::addFinalEnd() {
  if (auto end = finalEndLine(lastWritten_, indent_)) emitStructuredLine(*end);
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
  console_.tabTo(static_cast<int>(refusal.firstIf) + 1);
  console_.print("^^");
  console_.tabTo(static_cast<int>(refusal.ifAfterThen) + 1);
  console_.print("^^");
  console_.printLine();
  console_.setColour(Colour::kNormal);
  console_.printLine();
}

}  // namespace transbas
