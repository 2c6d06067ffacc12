// The text console: print items, print zones, tabs, colours, clearing and cursor moves.
// It decides nothing about the device beyond what it is told at construction: facing a
// terminal it sends ANSI sequences; facing a file or pipe it sends plain text only, and moves
// to a column become blanks. An ESC byte in a text shown is shown as \x1B: only the console's
// own sequences reach the terminal.
#pragma once

#include <string>
#include <string_view>

#include "base/basic_text.h"
#include "base/byte_search.h"
#include "control/sink.h"
#include "translate/listing.h"

namespace transbas {

struct ScreenSize {
  int rows = 25;
  int columns = 80;
};

// Where the console learns the size of the window it draws in; asked once per row shown.
class ScreenSizeSource {
 public:
  virtual ~ScreenSizeSource() = default;
  virtual ScreenSize size() = 0;
};

// The PC text colours the run shows, by their numbers: 0 to 15 are the 16 text colours, 16
// to 31 the same colours blinking.
enum class Colour {
  kNormal = 7,           // light grey, the terminal's own colours
  kLightMagenta = 13,    // the multiple-IF warning
  kBlinkingYellow = 30,  // the markers under the refused IFs
};

class Console {
 public:
  // *sink (and *screen, when given) must outlive the console. `colour` only counts when
  // `terminal` is true; without a `screen` the terminal is taken as 80 by 25.
  Console(OutputSink& sink, bool terminal, bool colour, ScreenSizeSource* screen = nullptr);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void clearScreen();
  void keyLineOff();
  void setColour(Colour colour);
  void locate(int row, int column);

  // Both cut the text at the right edge of a terminal narrower than 80 columns.
  void print(std::string_view text);
  void printLine(std::string_view text = {});
  // The same, told that `text` is plain (isPlain): the lines of stage 1 come by the million,
  // and most of them face no narrow window.
  void printLine(std::string_view text, bool plain) {
    if (discards_ || (plain && !screen_)) {
      if (!discards_) sink_.writeLine(text);
      column_ = 1;
      return;
    }
    printLine(text);
  }
  // One row of the listing: `basic` cut and padded to 40 columns, the bar, `fortran` cut to
  // 38, as printLine shows the row that buildRow makes of them, without making it. `plain`
  // says that neither holds an ESC or a byte of the bar: the FORTRAN lines of a group hold no
  // byte that its BASIC line does not, so the listing looks once per group.
  void printRow(std::string_view basic, std::string_view fortran, bool plain) {
    column_ = 1;
    if (discards_) return;
    // Most rows hold nothing to show otherwise and face no narrow window: their pieces go
    // straight to the sink. The rest take the long way.
    if (screen_ || !plain) {
      printRowLongWay(basic, fortran);
      return;
    }
    basic = basic.substr(0, kScreenRows.basicWidth);
    sink_.writeLine(basic, kScreenRows.basicWidth - basic.size(), kBarShown,
                    fortran.substr(0, kScreenRows.fortranWidth));
  }
  // Whether `text` holds nothing the console shows otherwise than as it is (ESC, the bar).
  static bool isPlain(std::string_view text) { return !holdsAnyOf<'\x1b', kBarChar>(text); }
  // Moves to the start of the next 14-column print zone.
  void nextZone();
  // Moves to `column`, on the next row when the cursor is already past it.
  void tabTo(int column);
  // Ends the current row unless the cursor stands at its start.
  void endRow();
  // The person's Enter key has moved the cursor to the start of a new row.
  void noteLineEntered() { column_ = 1; }
  void flush() { sink_.flush(); }

  int column() const { return column_; }
  bool terminal() const { return terminal_; }
  // The size of the screen: of the window on a terminal, 80 by 25 otherwise.
  int rows();
  int columns();

 private:
  // The listing's bar as the terminal's box character, in UTF-8.
  static constexpr std::string_view kBarShown = "\xE2\x94\x82";

  void write(std::string_view bytes) { sink_.write(bytes); }
  // A row built whole and shown as printLine shows it.
  void printRowLongWay(std::string_view basic, std::string_view fortran);
  // Appends `text` to shown_ with every listing bar as the terminal's box character.
  void appendShown(std::string_view text);
  // What of `text` fits before the right edge of a terminal narrower than 80 columns, where
  // a longer row would wrap onto the next; all of it anywhere else.
  std::string_view fitted(std::string_view text);

  OutputSink& sink_;
  bool terminal_;
  bool colour_;
  ScreenSizeSource* screen_;
  int column_ = 1;
  std::string shown_;    // the bytes of the row being shown, kept to reuse its storage
  std::string escaped_;  // a text with its ESC bytes as \x1B, likewise
  std::string row_;      // a listing row that needs the long way
  bool discards_;        // the sink throws everything away
};

}  // namespace transbas
