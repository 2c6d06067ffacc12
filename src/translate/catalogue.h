// The program catalogue: the labels in use, the GOSUB targets, the FOR and NEXT statements
// in file order, and the label allocator that hands out labels colliding with none of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace transbas {

class Console;
class Keyboard;
class LineReader;

inline constexpr std::size_t kLineCatalogueCapacity = 999;
inline constexpr std::size_t kSubroutineTableCapacity = 99;
inline constexpr std::size_t kLoopTableCapacity = 99;

// A FOR entry of the loop table before a NEXT closes it.
inline constexpr float kOpenLoop = -1.0f;

struct Label {
  float number = 0;
  std::string text;
};

struct Catalogue {
  std::vector<float> lineCatalogue;    // BASIC line numbers and every label handed out
  std::vector<float> subroutineTable;  // line numbers that a GOSUB reaches, each once
  std::vector<float> loopTable;        // one entry per FOR and NEXT, in file order
  std::size_t loopCursor = 1;          // 1-based: the entry the next FOR or NEXT takes
  Label formatLabel;                   // the label the next FORMAT statement bears
  Label jumpLabel;                     // the latest label of the series from 10
};

// The first of candidate, candidate + 10, ... that is not in the LineCatalogue, recorded
// there. Throws RunError kLabelTableFull when the catalogue is full.
Label allocateLabel(Catalogue& catalogue, float candidate);
// The next FORMAT label: allocateLabel from the current one + 10.
void renewFormatLabel(Catalogue& catalogue);
// A fresh label of the jump series, which becomes the JumpLabel.
Label nextJumpLabel(Catalogue& catalogue);
// The label of the loop entry at loopCursor, advancing the cursor. An entry the catalogue
// never recorded gets a fresh jump label.
std::string takeLoopLabel(Catalogue& catalogue);
bool isSubroutineStart(const Catalogue& catalogue, float lineNumber);

// Records one structured line and returns its progress marks: ":" per GOSUB target item,
// "." when numbered, "(" or ")" for a FOR or a NEXT. *keywordPosition carries from line to
// line (2 at the start). Table overflows throw RunError.
std::string catalogueLine(Catalogue& catalogue, std::string_view line, long* keywordPosition);

// The catalogue pass over the whole structured file, with its progress row on the console;
// sets the first FORMAT and jump labels. Esc throws AbortRequested; errors name the line of
// `fileName` they happened on.
void cataloguePass(LineReader& file, const std::string& fileName, Catalogue& catalogue,
                   Console& console, Keyboard& keyboard);
// Pairs every NEXT with the innermost FOR still open before it and labels the loop ends;
// writes its progress row only when there are loops.
void nestingPass(Catalogue& catalogue, Console& console);

}  // namespace transbas
