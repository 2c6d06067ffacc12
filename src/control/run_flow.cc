#include "control/run_flow.h"

#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include "base/errors.h"
#include "control/console.h"
#include "control/conversion.h"
#include "control/dialogs.h"
#include "control/files.h"
#include "control/keyboard.h"
#include "control/line_input.h"
#include "control/listing_output.h"
#include "control/printer.h"
#include "control/run_state.h"
#include "control/sink.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/listing.h"

namespace transbas {
namespace {

const std::string kQuote = "\"";
// ESC/P: condensed printing, 12 characters per inch, 1/8-inch line spacing.
const std::string kPrinterSetUp =
    "\x0f\x1bM\x1b"
    "0";
// ESC/P: initialise the printer.
const std::string kPrinterReset = "\x1b@";

class Run {
 public:
  explicit Run(Platform& platform)
      : io_{platform.console, platform.keyboard, platform.files},
        console_(platform.console),
        keyboard_(platform.keyboard),
        files_(platform.files),
        errors_(platform.errors),
        printer_(platform.printerPort) {}

  // Stage 1, the Conversion, then stage 2, the Translation, when stage 1 ended with DONE.
  int run() {
    console_.keyLineOff();
    console_.clearScreen();
    int status = kExitDone;
    if (sourceDialog(io_, state_)) {
      status = conversion();
      if (status == kExitDone) status = translation();
    } else {
      console_.setColour(Colour::kNormal);
    }
    console_.flush();
    return status;
  }

 private:
  int conversion();
  // The structured file cut from the source; false when a line was refused.
  bool convert(LineReader& source, LineWriter* structured);
  int translation();
  // The hardcopy question: true for y or Y.
  bool askHardcopy();
  void setUpPrinter();
  int translate(bool hardcopy);
  // The catalogue and nesting passes with their progress rows.
  Catalogue cataloguePass(LineReader& reader);
  // Shows the listing header, opens the structured file again and creates the FORTRAN file
  // when one is wanted (refusing to replace a file the run reads).
  std::unique_ptr<LineReader> beginListing(std::unique_ptr<LineWriter>& fortranFile);
  // Both stages end alike once their files are closed: FILE CLOSED, the printer's end with
  // the hardcopy, then DONE or the abort notice.
  int endStage(bool hardcopy);
  void showStart(const std::string& from, const char* arrow, const std::string& to,
                 bool discardTypedKeys);
  void showProcessingLine(const std::string& from, const char* arrow, const std::string& to);
  void guardPrinter(std::initializer_list<const std::string*> names);
  void endPrinter();
  int errorStop(const RunError& error);
  int fatal(const RunError& error);
  void closePrinterQuietly() noexcept;

  DialogServices io_;
  Console& console_;
  Keyboard& keyboard_;
  FileSystem& files_;
  OutputSink& errors_;
  Printer printer_;
  RunState state_;
};

void Run::showProcessingLine(const std::string& from, const char* arrow, const std::string& to) {
  console_.print("Processing:  ");
  console_.nextZone();
  console_.print(kQuote + escapeControls(from) + kQuote + arrow + kQuote + escapeControls(to) +
                 kQuote);
  console_.printLine();
}

// The start of a stage's work: the Esc notice, what it reads and writes, FILE OPEN.
void Run::showStart(const std::string& from, const char* arrow, const std::string& to,
                    bool discardTypedKeys) {
  console_.printLine();
  console_.printLine("Press [Esc] to ABORT the program");
  console_.printLine();
  if (discardTypedKeys) keyboard_.discardTypedKeys();
  console_.printLine();
  showProcessingLine(from, arrow, to);
  console_.printLine();
  console_.printLine("FILE OPEN");
}

int Run::conversion() {
  destinationDialog(io_, state_);
  showStart(state_.sourceSpec, "  to  ", state_.structuredName, false);
  std::unique_ptr<LineReader> source;
  std::unique_ptr<LineWriter> structured;
  try {
    source = files_.openForReading(state_.sourceSpec);
    if (state_.structuredName != kNoFile) {
      if (files_.sameFile(state_.structuredName, state_.sourceSpec)) {
        throw RunError(ErrorKind::kSameFile, state_.structuredName);
      }
      structured = files_.create(state_.structuredName);
    }
    state_.aborted = !convert(*source, structured.get());
    source->close();
    if (structured) structured->close();
  } catch (RunError& error) {
    source.reset();
    structured.reset();
    return errorStop(error);
  }
  return endStage(false);
}

bool Run::convert(LineReader& source, LineWriter* structured) {
  Conversion conversion(console_, keyboard_, structured);
  bool accepted = false;
  try {
    accepted = conversion.run(source);
  } catch (AbortRequested&) {
    accepted = false;
  } catch (std::bad_alloc&) {
    throw RunError(ErrorKind::kOutOfMemory);
  }
  conversion.addFinalEnd();
  return accepted;
}

int Run::translation() {
  console_.printLine();
  console_.printLine();
  console_.printLine("Translating to FORTRAN...");
  console_.printLine();
  console_.printLine();
  const bool hardcopy = askHardcopy();
  if (hardcopy) {
    try {
      setUpPrinter();
    } catch (RunError& error) {
      return fatal(error);
    }
  }
  if (state_.structuredName == kNoFile) {
    console_.printLine();
    console_.printLine("PROGRAM ABORTED");
    try {
      printer_.close();
    } catch (RunError& error) {
      return fatal(error);
    }
    return kExitAborted;
  }
  console_.printLine();
  outputPathDialog(io_, state_);
  // Keys typed at the questions are no Esc.
  showStart(state_.structuredName, "  --- to --->  ", state_.fortranName, true);
  return translate(hardcopy);
}

bool Run::askHardcopy() {
  std::string answer =
      lineInput(console_, keyboard_, "Hardcopy of BASIC vs. FORTRAN files (y,N=default) ");
  console_.printLine();
  // Only y or Y: "yes" is no.
  state_.hardcopy = answer == "y" || answer == "Y";
  return state_.hardcopy;
}

void Run::setUpPrinter() {
  printer_.open();
  guardPrinter({&state_.sourceSpec, &state_.structuredName});
  printer_.setWidth(160);
  printer_.printLine(kPrinterSetUp);
}

int Run::translate(bool hardcopy) {
  std::unique_ptr<LineReader> reader;
  std::unique_ptr<LineWriter> fortranFile;
  Listing listing(console_, hardcopy ? &printer_ : nullptr, keyboard_);
  try {
    try {
      if (hardcopy && state_.fortranWanted) guardPrinter({&state_.fortranName});
      reader = files_.openForReading(state_.structuredName);
      Catalogue catalogue = cataloguePass(*reader);
      reader->close();
      reader = beginListing(fortranFile);
      listing.setFortranFile(fortranFile.get());
      listing.printHeader(state_.structuredName, state_.fortranName);
      Translation translation(catalogue, [this] { checkAbortKey(keyboard_); });
      translateProgram([&reader](std::string& line) { return reader->readLine(line); }, translation,
                       [&listing](const OutputGroup& group) { listing.emitGroup(group); });
    } catch (AbortRequested&) {
      state_.aborted = true;
    } catch (std::bad_alloc&) {
      throw RunError(ErrorKind::kOutOfMemory);
    }
    // An Esc in the middle of a progress row leaves that row first.
    console_.endRow();
    if (listing.emitFinalEnd()) state_.aborted = true;
    if (reader) reader->close();
    if (fortranFile) fortranFile->close();
  } catch (RunError& error) {
    attachFileName(error, state_.structuredName);
    reader.reset();
    listing.setFortranFile(nullptr);
    fortranFile.reset();  // keeps the lines written so far
    return errorStop(error);
  }
  return endStage(hardcopy);
}

int Run::endStage(bool hardcopy) {
  console_.printLine();
  console_.printLine();
  console_.printLine("FILE CLOSED");
  // The printer is reset before the last word, so that a printer that fails then is
  // reported in place of DONE.
  if (hardcopy) {
    try {
      endPrinter();
    } catch (RunError& error) {
      return fatal(error);
    }
  }
  if (!state_.aborted) {
    console_.printLine("DONE");
    return kExitDone;
  }
  console_.printLine();
  console_.printLine("*** PROGRAM ABORTED ***");
  return kExitAborted;
}

// The printer must never be a file the run reads or makes; it is given up before anything is
// written to it.
void Run::guardPrinter(std::initializer_list<const std::string*> names) {
  for (const std::string* name : names) {
    if (*name != kNoFile && printer_.isFile(*name)) {
      printer_.discard();
      throw RunError(ErrorKind::kPrinterIsRunFile, *name);
    }
  }
}

void Run::endPrinter() {
  if (state_.aborted) {
    printer_.printLine(" ");
    printer_.printLine("*** PROGRAM ABORTED ***");
  }
  printer_.setWidth(80);
  printer_.print(kPrinterReset);
  printer_.printLine(" ");
  printer_.close();
}

Catalogue Run::cataloguePass(LineReader& reader) {
  console_.print("Cataloging line numbers");
  CatalogueProgress progress;
  progress.poll = [this] { checkAbortKey(keyboard_); };
  progress.marks = [this](std::string_view marks) { console_.print(marks); };
  progress.nestingStarts = [this] {
    console_.endRow();
    console_.print("Nesting loops");
  };
  return catalogueProgram([&reader](std::string& line) { return reader.readLine(line); }, progress);
}

std::unique_ptr<LineReader> Run::beginListing(std::unique_ptr<LineWriter>& fortranFile) {
  console_.endRow();
  console_.printLine("Converting BASIC to FORTRAN...");
  console_.printLine();
  std::unique_ptr<LineReader> reader = files_.openForReading(state_.structuredName);
  console_.printLine();
  console_.printLine(kListingHeader);
  console_.printLine();
  if (state_.fortranWanted) {
    for (const std::string* input : {&state_.structuredName, &state_.sourceSpec}) {
      if (files_.sameFile(state_.fortranName, *input)) {
        throw RunError(ErrorKind::kSameFile, state_.fortranName);
      }
    }
    fortranFile = files_.create(state_.fortranName);
  }
  return reader;
}

int Run::errorStop(const RunError& error) {
  console_.endRow();
  console_.printLine("***** ERROR DETECTED *****");
  console_.printLine("FILE CLOSED");
  closePrinterQuietly();
  return fatal(error);
}

int Run::fatal(const RunError& error) {
  console_.flush();
  errors_.write("transbas: " + describeError(error) + "\n");
  errors_.flush();
  return kExitFatal;
}

void Run::closePrinterQuietly() noexcept {
  try {
    printer_.close();
  } catch (...) {
  }
}

}  // namespace

int runTranslator(Platform& platform) {
  Run run(platform);
  return run.run();
}

}  // namespace transbas
