// The translation pass: each structured line is cut into its label and its statement, given
// its label field and, where a GOSUB lands, a subroutine header, has the BASIC function names
// replaced, and is handed by its keyword to exactly one statement translator. A translator
// fills only the group it is given; the pass emits the complete group.
#pragma once

#include <string>
#include <string_view>

#include "translate/output_group.h"

namespace transbas {

struct Catalogue;
class Keyboard;
class LineReader;
class Listing;

// The statement being translated; overwritten line by line.
struct StatementContext {
  float lineNumber = 0;     // the number the line starts with; 0 for an unnumbered line
  long labelEnd = 1;        // position of the first blank of the last numbered line
  std::string labelText;    // the last numbered line's text before its first blank
  std::string statementText;
  long keywordEnd = 0;      // position of the first blank of statementText, or its length + 1
  std::string keyword;      // the keyword, or the FORTRAN word a pass-through puts in its place
  std::string unit = "6";   // the WRITE unit: "6" screen, "7" printer
  long commentSkip = 0;
  long resumePosition = 0;  // holds the line's labelEnd while a clause statement is dispatched
};

// The state of the translation pass and what the statement translators share.
struct Translation {
  // *catalogue and *keyboard must outlive the translation.
  Translation(Catalogue& c, Keyboard& k) : catalogue(c), keyboard(k) {}

  StatementContext context;
  Catalogue& catalogue;
  Keyboard& keyboard;
  int ifDepth = 0;  // IF statements being translated, one inside the clause of another
};

// Replaces the BASIC function names and the power operator by their FORTRAN forms,
// every occurrence from left to right.
std::string substituteFunctionNames(std::string_view statement);

// Reads the line into the group and the context and polls for Esc; false for a line of fewer
// than 2 characters, which gives no FORTRAN. A numbered line without a blank throws RunError.
bool prepareLine(Translation& translation, const std::string& line, OutputGroup& group);
// Takes the keyword of the statement and runs its translator on `group`. With
// group.isComplete false the statement is a clause statement of an IF: its whole basicText
// is the statement.
void dispatchStatement(Translation& translation, OutputGroup& group);

// The statement line followed by the keyword and the rest of the statement.
void translatePassThrough(Translation& translation, OutputGroup& group);
void translateComment(Translation& translation, OutputGroup& group);

// The whole pass over the structured file: every line translated and emitted. Esc throws
// AbortRequested; errors carry the line of `fileName` they happened on.
void translationPass(LineReader& file, const std::string& fileName, Translation& translation,
                     Listing& listing);

}  // namespace transbas
