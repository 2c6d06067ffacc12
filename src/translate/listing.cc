#include "translate/listing.h"

#include <cstring>

#include "control/console.h"
#include "base/errors.h"
#include "control/files.h"
#include "control/keyboard.h"
#include "control/printer.h"
#include "control/run_state.h"

namespace transbas {
namespace {

constexpr std::size_t kScreenBasicWidth = 40;
constexpr std::size_t kScreenFortranWidth = 38;
constexpr std::size_t kPrinterBasicWidth = 80;
constexpr std::size_t kPrinterFortranWidth = 78;
constexpr int kPrinterFortranColumn = 82;

// Written in place into a row of its final size: the listing builds one for every FORTRAN
// line.
void buildRow(std::string& row, std::string_view basic, std::size_t basicWidth, char separator,
              std::string_view fortran, std::size_t fortranWidth) {
  basic = basic.substr(0, basicWidth);
  fortran = fortran.substr(0, fortranWidth);
  row.resize(basicWidth + 1 + fortran.size());
  char* out = row.data();
  if (!basic.empty()) std::memcpy(out, basic.data(), basic.size());
  std::memset(out + basic.size(), ' ', basicWidth - basic.size());
  out[basicWidth] = separator;
  if (!fortran.empty()) std::memcpy(out + basicWidth + 1, fortran.data(), fortran.size());
}

}  // namespace

std::string screenRow(std::string_view basic, std::string_view fortran) {
  std::string row;
  buildRow(row, basic, kScreenBasicWidth, kBarChar, fortran, kScreenFortranWidth);
  return row;
}

std::string printerRow(std::string_view basic, std::string_view fortran) {
  std::string row;
  buildRow(row, basic, kPrinterBasicWidth, ' ', fortran, kPrinterFortranWidth);
  return row;
}

Listing::~Listing() = default;

std::unique_ptr<LineReader> Listing::begin(FileSystem& files, const RunState& state) {
  console_.endRow();
  console_.printLine("Converting BASIC to FORTRAN...");
  console_.printLine();
  std::unique_ptr<LineReader> reader = files.openForReading(state.structuredName);
  console_.printLine();
  console_.printLine(kListingHeader);
  console_.printLine();
  if (state.fortranWanted == 1) {
    for (const std::string* input : {&state.structuredName, &state.sourceSpec}) {
      if (files.sameFile(state.fortranName, *input)) {
        throw RunError(ErrorKind::kSameFile, state.fortranName);
      }
    }
    fortranFile_ = files.create(state.fortranName);
  }
  if (printer_) {
    printer_->print("BASIC: " + state.structuredName);
    printer_->tabTo(kPrinterFortranColumn);
    printer_->print("FORTRAN: " + state.fortranName);
    printer_->printLine();
    printer_->printLine(" ");
  }
  return reader;
}

// Every row of a group in one listing's format, the BASIC line beside the statement line.
template <typename Destination>
void sendRows(const OutputGroup& group, std::string& row, std::size_t basicWidth, char separator,
              std::size_t fortranWidth, Destination& destination) {
  forEachLine(group, [&](std::string_view line, bool isStatement) {
    buildRow(row, isStatement ? std::string_view(group.basicText) : std::string_view(), basicWidth,
             separator, line, fortranWidth);
    destination.printLine(row);
  });
}

void Listing::emitGroup(const OutputGroup& group) {
  sendRows(group, row_, kScreenBasicWidth, kBarChar, kScreenFortranWidth, console_);
  if (printer_) {
    sendRows(group, row_, kPrinterBasicWidth, ' ', kPrinterFortranWidth, *printer_);
  }
  if (fortranFile_) {
    checkAbortKey(keyboard_);
    forEachLine(group, [this](std::string_view line, bool) { fortranFile_->writeLine(line); });
  }
}

bool Listing::emitFinalEnd() {
  if (finalEndDone_) return false;
  finalEndDone_ = true;
  OutputGroup group;
  group.statementLine = "      END";
  try {
    emitGroup(group);
  } catch (AbortRequested&) {
    return true;
  }
  return false;
}

void Listing::closeFile() {
  if (fortranFile_) fortranFile_->close();
}

}  // namespace transbas
