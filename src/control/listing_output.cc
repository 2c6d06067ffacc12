#include "control/listing_output.h"

#include "base/errors.h"
#include "control/console.h"
#include "control/files.h"
#include "control/keyboard.h"
#include "control/printer.h"
#include "translate/line_translator.h"
#include "translate/listing.h"

namespace transbas {
namespace {

constexpr int kPrinterFortranColumn = 82;

}  // namespace

void Listing::printHeader(const std::string& basicName, const std::string& fortranName) {
  if (!printer_) return;
  printer_->print("BASIC: " + basicName);
  printer_->tabTo(kPrinterFortranColumn);
  printer_->print("FORTRAN: " + fortranName);
  printer_->printLine();
  printer_->printLine(" ");
}

void Listing::emitGroup(const OutputGroup& group) {
  // The FORTRAN lines are made of the BASIC line and plain texts: one look at the BASIC line
  // says whether any row holds a byte to show otherwise.
  const bool plain = Console::isPlain(group.basicText);
  // Most groups are one row and one file line: they need no walk through the group's parts.
  const bool single = holdsStatementLineOnly(group);
  if (single) {
    console_.printRow(group.basicText, group.statementLine, plain);
  } else {
    forEachLine(group, [this, &group, plain](std::string_view line, bool isStatement) {
      console_.printRow(isStatement ? group.basicText : std::string_view(), line, plain);
    });
  }
  if (printer_) {
    forEachRow(group, kPrinterRows, row_,
               [this](std::string_view row) { printer_->printLine(row); });
  }
  if (fortranFile_) {
    checkAbortKey(keyboard_);
    if (single) {
      fortranFile_->writeLine(group.statementLine);
    } else {
      forEachLine(group, [this](std::string_view line, bool) { fortranFile_->writeLine(line); });
    }
  }
}

bool Listing::emitFinalEnd() {
  if (finalEndDone_) return false;
  finalEndDone_ = true;
  try {
    emitGroup(finalEndGroup());
  } catch (AbortRequested&) {
    return true;
  }
  return false;
}

}  // namespace transbas
