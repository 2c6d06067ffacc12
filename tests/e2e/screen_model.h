// A small model of a terminal's screen, fed with what the program wrote: enough of the ANSI
// sequences that the program and its line editor send to know where every character lands,
// so that a test can see rows that wrapped and text written over other text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace transbas::e2e {

class ScreenModel {
 public:
  ScreenModel(int rows, int columns);
  void feed(std::string_view bytes);

  // Rows that ran past the right edge and went on in the next row.
  int wraps() const { return wraps_; }
  // Characters written where another character (not a blank) stood.
  int overwrites() const { return overwrites_; }
  // The row the cursor is in, counted from 1.
  int cursorRow() const { return row_ + 1; }
  // The screen's rows as shown now, blanks at their ends dropped.
  std::vector<std::string> rows() const;

 private:
  void put(char c);
  void newLine();
  void sequence(char final, const std::vector<int>& numbers);

  int rowCount_;
  int columnCount_;
  std::vector<std::string> cells_;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;  // the last column is written: the next character wraps
  int wraps_ = 0;
  int overwrites_ = 0;
  std::string pending_;  // an escape sequence not yet complete
};

}  // namespace transbas::e2e
