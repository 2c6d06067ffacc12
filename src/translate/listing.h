// The side-by-side listing and the FORTRAN file: every complete group goes to the screen
// (BASIC in columns 1-40, the bar, FORTRAN from column 42), to the printer when the hardcopy
// is on (80 columns, a blank, 78 columns) and, whole, to the ".FOR" file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "translate/output_group.h"

namespace transbas {

class Console;
class FileSystem;
class Keyboard;
class LineReader;
class LineWriter;
class Printer;
struct RunState;

inline constexpr std::string_view kListingHeader =
    "<------- BASIC program file ---------->   <------ FORTRAN program file ----->";

// One screen row: `basic` cut and padded to 40 columns, the bar, `fortran` cut to 38.
std::string screenRow(std::string_view basic, std::string_view fortran);
// One printer row: `basic` cut and padded to 80 columns, a blank, `fortran` cut to 78.
std::string printerRow(std::string_view basic, std::string_view fortran);

class Listing {
 public:
  // *printer is null when there is no hardcopy; all must outlive the listing.
  Listing(Console& console, Printer* printer, Keyboard& keyboard)
      : console_(console), printer_(printer), keyboard_(keyboard) {}
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
  ~Listing();

  // Ends the progress row, shows the listing header, opens the structured file again and
  // creates the FORTRAN file when one is wanted (refusing to replace a file the run reads).
  // Returns the reader for the translation pass. Failures throw RunError.
  std::unique_ptr<LineReader> begin(FileSystem& files, const RunState& state);
  // Sends a complete group to every destination. Before the file write the keyboard is
  // polled once: Esc throws AbortRequested and nothing of the group reaches the file.
  void emitGroup(const OutputGroup& group);
  // The final END group, made once per run; returns true when Esc was taken before its
  // file write.
  bool emitFinalEnd();
  // Closes the FORTRAN file; failures throw RunError.
  void closeFile();
  // Closes the FORTRAN file after a failure, keeping the lines written so far.
  void abandonFile() { fortranFile_.reset(); }

 private:
  Console& console_;
  Printer* printer_;
  Keyboard& keyboard_;
  std::unique_ptr<LineWriter> fortranFile_;
  bool finalEndDone_ = false;
  std::string row_;
};

}  // namespace transbas
