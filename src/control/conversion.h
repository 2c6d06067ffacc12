// Stage 1's loop: the source read line by line, each line polled for Esc, cut by the splitter,
// and every structured line shown and written to the structured file.
#pragma once

#include <string>
#include <string_view>

namespace transbas {

class Console;
class Keyboard;
class LineReader;
class LineWriter;
struct MultipleIf;

class Conversion {
 public:
  // *structuredFile may be null (no structured file); all must outlive the conversion.
  Conversion(Console& console, Keyboard& keyboard, LineWriter* structuredFile)
      : console_(console), keyboard_(keyboard), structuredFile_(structuredFile) {}

  // Runs to the end of the source. Returns false when a line was refused (the multiple-IF
  // warning is then shown). Esc throws AbortRequested; file errors throw RunError.
  bool run(LineReader& source);
  // The final END line, unless the last structured line holds the letters END.
  void addFinalEnd();

 private:
  void emitStructuredLine(std::string_view line);
  void showMultipleIfWarning(const MultipleIf& refusal);

  Console& console_;
  Keyboard& keyboard_;
  LineWriter* structuredFile_;
  std::string line_;
  std::string lastWritten_;
  long indent_ = 0;
};

}  // namespace transbas
