#include "control/console.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "translate/listing.h"

namespace transbas {
namespace {

constexpr int kZoneWidth = 14;
constexpr std::size_t kFarColumn = 1 << 30;

// PC colour numbers 0-15 as ANSI foreground codes.
constexpr int kAnsiColour[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

}  // namespace

Console::Console(OutputSink& sink, bool terminal, bool colour, ScreenSizeSource* screen)
    : sink_(sink),
      terminal_(terminal),
      colour_(terminal && colour),
      screen_(terminal ? screen : nullptr),
      discards_(sink.discardsAll()) {}

int Console::rows() {
  return screen_ ? std::max(screen_->size().rows, 2) : ScreenSize{}.rows;
}

int Console::columns() {
  return screen_ ? std::max(screen_->size().columns, 1) : ScreenSize{}.columns;
}

std::string_view Console::fitted(std::string_view text) {
  if (!screen_) return text;
  int width = screen_->size().columns;
  if (width >= ScreenSize{}.columns) return text;
  std::size_t room = width >= column_ ? static_cast<std::size_t>(width - column_ + 1) : 0;
  return text.substr(0, room);
}

void Console::clearScreen() {
  if (terminal_) write("\x1b[2J\x1b[H");
  column_ = 1;
}

void Console::keyLineOff() {
  // A Unix terminal has no function-key label line to switch off.
}

void Console::setColour(Colour pcColour) {
  if (!colour_) return;
  const int colour = static_cast<int>(pcColour);
  if (pcColour == Colour::kNormal) {
    write("\x1b[0m");
    return;
  }
  std::string sequence = "\x1b[0;";
  if (colour >= 16) sequence += "5;";
  sequence += std::to_string(kAnsiColour[colour & 15]) + "m";
  write(sequence);
}

void Console::locate(int row, int column) {
  if (terminal_) {
    write("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    column_ = column;
    return;
  }
  tabTo(column);
}

void Console::print(std::string_view text) {
  if (discards_) {
    column_ = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(column_) + text.size(), kFarColumn));
    return;
  }
  text = withEscapeShown(text, escaped_);
  const std::string_view shown = fitted(text);
  // A row of progress marks can be longer than an int counts; the column then stays far
  // past any column a tab or a zone asks for. Past the right edge of a narrow window the
  // column still counts what was not shown.
  column_ = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(column_) + text.size(), kFarColumn));
  if (shown.find(kBarChar) == std::string_view::npos) {
    write(shown);
    return;
  }
  shown_.clear();
  appendShown(shown);
  write(shown_);
}

void Console::printLine(std::string_view text) {
  if (discards_ || (!screen_ && isPlain(text))) {
    if (!discards_) sink_.writeLine(text);
    column_ = 1;
    return;
  }
  text = fitted(withEscapeShown(text, escaped_));
  // The listing shows millions of rows, each with its bar: the pieces go straight to the
  // sink, which keeps them in its buffer, so no row is copied on the way.
  for (std::size_t bar = text.find(kBarChar); bar != std::string_view::npos;
       bar = text.find(kBarChar)) {
    sink_.writeRowPart(text.substr(0, bar));
    sink_.writeRowPart(kBarShown);
    text.remove_prefix(bar + 1);
  }
  sink_.writeLine(text);
  column_ = 1;
}

void Console::printRowLongWay(std::string_view basic, std::string_view fortran) {
  buildRow(row_, basic.substr(0, kScreenRows.basicWidth),
           fortran.substr(0, kScreenRows.fortranWidth), kScreenRows);
  printLine(row_);
}

void Console::appendShown(std::string_view text) {
  for (std::size_t bar = text.find(kBarChar); bar != std::string_view::npos;
       bar = text.find(kBarChar)) {
    shown_.append(text.substr(0, bar));
    shown_.append(kBarShown);
    text.remove_prefix(bar + 1);
  }
  shown_.append(text);
}

void Console::nextZone() {
  int target = ((column_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  tabTo(target);
}

void Console::tabTo(int column) {
  if (column_ > column) printLine();
  if (column_ < column) print(std::string(static_cast<std::size_t>(column - column_), ' '));
}

void Console::endRow() {
  if (column_ > 1) printLine();
}

}  // namespace transbas
