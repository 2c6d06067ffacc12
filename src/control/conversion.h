// Stage 1's loop: the source read line by line, each line polled for Esc, cut by the splitter,
// and every structured line shown and written to the structured file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "structure/splitter.h"

namespace transbas {

class Console;
class Keyboard;
class LineReader;
class LineWriter;

// For each structured line, the source line it came from, so that a report on a structured
// line can name the line of the source. Kept as runs: a stretch of source lines of one
// statement each is one entry, and so is each line cut into several, so the map stays small
// for programs of millions of lines.
class SourceLineMap {
 public:
  // Source line `sourceLine` gave the next `count` structured lines.
  void add(long sourceLine, long count) {
    // Most lines give one and follow a line that gave one: they lengthen the last stretch.
    if (count == 1 && !stretches_.empty()) {
      Stretch& last = stretches_.back();
      if (last.oneEach && last.firstStructured + last.count == structuredLines_ + 1 &&
          last.firstSource + last.count == sourceLine) {
        ++last.count;
        ++structuredLines_;
        return;
      }
    }
    addStretch(sourceLine, count);
  }
  // The source line of structured line `structuredLine` (both counted from 1); 0 when that
  // line came from no source line (the final END line) or is beyond the map.
  long sourceLineOf(long structuredLine) const;

 private:
  void addStretch(long sourceLine, long count);

  struct Stretch {
    long firstStructured;
    long firstSource;
    long count;
    bool oneEach;  // each structured line from a source line of its own, else all from one
  };
  std::vector<Stretch> stretches_;
  long structuredLines_ = 0;
};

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

  long sourceLines() const { return sourceLines_; }
  long structuredLines() const { return structuredLines_; }
  const SourceLineMap& sourceLineMap() const { return map_; }
  // The line refused, once run has returned false: the source line is the last one read.
  const std::optional<MultipleIf>& refusal() const { return refusal_; }

 private:
  // Shows and writes one structured line; `plain` says that it holds nothing the console
  // shows otherwise.
  void emitStructuredLine(std::string_view line, bool plain);
  void showMultipleIfWarning(const MultipleIf& refusal);

  Console& console_;
  Keyboard& keyboard_;
  LineWriter* structuredFile_;
  std::string_view line_;  // the source line being cut, as the reader holds it
  // The last structured line holds the letters END (kept without a structured file only).
  bool lastHoldsEnd_ = false;
  long endIndent_ = 0;  // of the last line whose number is above 0: the final END's
  long sourceLines_ = 0;
  long structuredLines_ = 0;
  SourceLineMap map_;
  std::optional<MultipleIf> refusal_;
};

}  // namespace transbas
