// The catalogue records a FOR or NEXT wherever the translation will translate one, so that
// every loop keeps its own label: in IF clauses, once per variable of a NEXT list, only for
// the keywords the dispatch takes, and after extra blanks. Each row gives the catalogue's
// progress marks of the lines and the FORTRAN; every row also checks that the translation
// took exactly the loop entries the catalogue made.
#include <gtest/gtest.h>

#include <string>

#include "translate/catalogue.h"
#include "translate/statements/statement_fixture.h"

namespace transbas::testing {
namespace {

struct LoopCase {
  Lines basic;
  std::string marks;  // the catalogue's marks of all lines, without the nesting pass's
  Lines fortran;
};

std::string catalogueMarks(const Lines& program) {
  Catalogue catalogue;
  std::string marks;
  for (const auto& line : program) marks += catalogueLine(catalogue, line);
  return marks;
}

void expectLoops(const std::vector<LoopCase>& cases) {
  for (const auto& row : cases) {
    EXPECT_EQ(catalogueMarks(row.basic), row.marks) << "BASIC:\n" << joined(row.basic);
    TranslatedProgram program = translateProgram(row.basic);
    EXPECT_EQ(joined(program.fortran), joined(row.fortran)) << "BASIC:\n" << joined(row.basic);
    EXPECT_EQ(program.catalogue.loopCursor, program.catalogue.loopTable.size() + 1)
        << "loop entries taken by the translation, BASIC:\n"
        << joined(row.basic);
  }
}

TEST(LoopPairingTest, ForAndNextInIfClauses) {
  expectLoops({
      // The NEXT of a THEN clause takes a fresh label (60), as on an unnumbered line; the J
      // loop after it keeps its own.
      {{"10 FOR I=1 TO 2", "20 IF X THEN NEXT I", "30 FOR J=1 TO 2", "40 NEXT J"},
       ".(.).(.)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 60 K60=KFIRST,KLAST",
        "      I=FLOAT(K60)", "20    IF (.NOT.(X)) GO TO 70", "60    CONTINUE", "70    CONTINUE",
        "30    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      J=FLOAT(K40)", "40    CONTINUE"}},
      // A FOR in a THEN clause.
      {{"10 IF X THEN FOR I=1 TO 2", "20 NEXT I"},
       ".(.)",
       {"10    IF (.NOT.(X)) GO TO 40", "      KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 20 K20=KFIRST,KLAST", "      I=FLOAT(K20)", "40    CONTINUE", "20    CONTINUE"}},
      // A FOR in an ELSE clause after a line number, and after statements, where it carries
      // the skip label.
      {{"10 IF X THEN 100 ELSE FOR I=1 TO 2", "20 NEXT I"},
       ".(.)",
       {"10    IF (X) GO TO 100", "      KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 20 K20=KFIRST,KLAST", "      I=FLOAT(K20)", "20    CONTINUE"}},
      {{"10 IF X THEN A=1 ELSE FOR I=1 TO 2", "20 NEXT I"},
       ".(.)",
       {"10    IF (.NOT.(X)) GO TO 40", "      A=1", "      GO TO 50", "40    KFIRST=IFIX(1)",
        "      KLAST=IFIX(2)", "      DO 20 K20=KFIRST,KLAST", "      I=FLOAT(K20)",
        "50    CONTINUE", "20    CONTINUE"}},
      // After the GOTO that stands for THEN.
      {{"10 FOR I=1 TO 2", "20 IF X GOTO 100 ELSE NEXT I"},
       ".(.)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      I=FLOAT(K40)", "20    IF (X) GO TO 100", "40    CONTINUE"}},
      // A clause the translation does not translate records nothing: after THEN n without
      // ELSE, and after ELSE m.
      {{"10 FOR I=1 TO 2", "20 IF X THEN 100: NEXT I", "30 IF Y THEN 100 ELSE 200: NEXT I",
        "40 NEXT I"},
       ".(...)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      I=FLOAT(K40)", "20    IF (X) GO TO 100", "30    IF (Y) GO TO 100", "      GO TO 200",
        "40    CONTINUE"}},
      // A quoted text holding NEXT is no statement; the colon in it cuts nothing.
      {{"10 FOR I=1 TO 2", "20 IF X THEN PRINT \"A: NEXT I\"", "30 NEXT I"},
       ".(..)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 30 K30=KFIRST,KLAST",
        "      I=FLOAT(K30)", "20    IF (.NOT.(X)) GO TO 50", "      WRITE (6,15)",
        "50    CONTINUE", "15    FORMAT (1X,9HA: NEXT I)", "30    CONTINUE"}},
  });
}

TEST(LoopPairingTest, NestedIfsAreSearchedAtEveryDepth) {
  expectLoops({
      // A NEXT in the clause of an IF in an ELSE clause.
      {{"10 FOR I=1 TO 2", "20 IF A THEN 100 ELSE\tIF B THEN NEXT I"},
       ".(.)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      I=FLOAT(K40)", "20    IF (A) GO TO 100", "      IF (.NOT.(B)) GO TO 50",
        "40    CONTINUE", "50    CONTINUE"}},
      // A FOR in the inner ELSE clause.
      {{"10 IF A THEN 100 ELSE\tIF B THEN 200 ELSE FOR I=1 TO 2", "20 NEXT I"},
       ".(.)",
       {"10    IF (A) GO TO 100", "      IF (B) GO TO 200", "      KFIRST=IFIX(1)",
        "      KLAST=IFIX(2)", "      DO 20 K20=KFIRST,KLAST", "      I=FLOAT(K20)",
        "20    CONTINUE"}},
      {{"10 FOR I=1 TO 2", "20 IF A GOTO 100 ELSE IF B GOTO 200 ELSE NEXT I"},
       ".(.)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      I=FLOAT(K40)", "20    IF (A) GO TO 100", "      IF (B) GO TO 200",
        "40    CONTINUE"}},
  });
}

TEST(LoopPairingTest, ANextClosesOneLoopPerVariable) {
  expectLoops({
      {{"10 FOR I=1 TO 2", "20 FOR J=1 TO 2", "30 NEXT J,I"},
       ".(.(.))",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 50 K50=KFIRST,KLAST",
        "      I=FLOAT(K50)", "20    KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 30 K30=KFIRST,KLAST", "      J=FLOAT(K30)", "30    CONTINUE", "50    CONTINUE"}},
      // Three variables on a numbered line: the first takes the line's number, the others
      // fresh labels.
      {{"10 FOR I=1 TO 2", "20 FOR J=1 TO 2", "30 FOR K=1 TO 2", "40 NEXT K,J,I"},
       ".(.(.(.)))",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 70 K70=KFIRST,KLAST",
        "      I=FLOAT(K70)", "20    KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 60 K60=KFIRST,KLAST", "      J=FLOAT(K60)", "30    KFIRST=IFIX(1)",
        "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST", "      K=FLOAT(K40)",
        "40    CONTINUE", "60    CONTINUE", "70    CONTINUE"}},
      // ... and on an unnumbered line.
      {{"10 FOR I=1 TO 2", "   FOR J=1 TO 2", "   FOR K=1 TO 2", "   NEXT K,J,I"},
       ".((()))",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 50 K50=KFIRST,KLAST",
        "      I=FLOAT(K50)", "      KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 40 K40=KFIRST,KLAST", "      J=FLOAT(K40)", "      KFIRST=IFIX(1)",
        "      KLAST=IFIX(2)", "      DO 30 K30=KFIRST,KLAST", "      K=FLOAT(K30)",
        "30    CONTINUE", "40    CONTINUE", "50    CONTINUE"}},
      // In an IF clause.
      {{"10 FOR I=1 TO 2", "20 FOR J=1 TO 2", "30 IF X THEN NEXT J,I"},
       ".(.(.))",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 60 K60=KFIRST,KLAST",
        "      I=FLOAT(K60)", "20    KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 50 K50=KFIRST,KLAST", "      J=FLOAT(K50)", "30    IF (.NOT.(X)) GO TO 70",
        "50    CONTINUE", "60    CONTINUE", "70    CONTINUE"}},
      // Empty items and a comment are no variables.
      {{"10 FOR I=1 TO 2", "20 FOR J=1 TO 2", "30 NEXT J 'INNER, THEN OUTER", "40 NEXT I"},
       ".(.(.).)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      I=FLOAT(K40)", "20    KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 30 K30=KFIRST,KLAST", "      J=FLOAT(K30)", "30    CONTINUE", "40    CONTINUE"}},
      {{"10 FOR J=1 TO 2", "20 FOR I=1 TO 2", "30 NEXT I,,J"},
       ".(.(.))",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 50 K50=KFIRST,KLAST",
        "      J=FLOAT(K50)", "20    KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 30 K30=KFIRST,KLAST", "      I=FLOAT(K30)", "30    CONTINUE", "50    CONTINUE"}},
  });
}

TEST(LoopPairingTest, TheLoopsANextListCloses) {
  struct Case {
    const char* line;
    const char* marks;
  } cases[] = {
      {"10 NEXT", ".)"},       {"10 NEXT I", ".)"},
      {"10 NEXT I,J", ".))"},  {"10 NEXT K,J,I", ".)))"},
      {"10 NEXT I, J", ".))"}, {"10 NEXT J,", ".)"},
      {"10 NEXT I,,J", ".))"}, {"10 NEXT J 'INNER, THEN OUTER", ".)"},
      {"10 NEXT 1,2", ".)"},   {"10 NEXT I1,J2", ".))"},
  };
  for (const auto& row : cases) EXPECT_EQ(catalogueMarks({row.line}), row.marks) << row.line;
}

TEST(LoopPairingTest, OnlyTheKeywordsTheDispatchTakesAreRecorded) {
  expectLoops({
      // FORJ=... and NEXTI pass through and take no entry.
      {{"10 FORJ=1TON-1", "20 FOR I=1 TO 2", "30 NEXTI", "40 NEXT I"},
       "..(..)",
       {"10    FORJ=1TON-1", "20    KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 40 K40=KFIRST,KLAST", "      I=FLOAT(K40)", "30    NEXTI", "40    CONTINUE"}},
      {{"10 FORMULA=1", "20 FOR I=1 TO 2", "30 NEXTI=2", "40 NEXT I"},
       "..(..)",
       {"10    FORMULA=1", "20    KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 40 K40=KFIRST,KLAST", "      I=FLOAT(K40)", "30    NEXTI=2", "40    CONTINUE"}},
      // Also in a clause.
      {{"10 FOR I=1 TO 2", "20 IF X THEN NEXTI", "30 NEXT I"},
       ".(..)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 30 K30=KFIRST,KLAST",
        "      I=FLOAT(K30)", "20    IF (.NOT.(X)) GO TO 50", "      NEXTI", "50    CONTINUE",
        "30    CONTINUE"}},
  });
}

TEST(LoopPairingTest, AStatementStartsAtItsFirstNonBlank) {
  expectLoops({
      // Two extra blanks after a colon: "18 FOR I=1 TO 12: READ E(I):  NEXT I".
      {{"18 FOR I=1 TO 12", "   READ E(I)", "    NEXT I"},
       ".()",
       {"18    KFIRST=IFIX(1)", "      KLAST=IFIX(12)", "      DO 20 K20=KFIRST,KLAST",
        "      I=FLOAT(K20)", "      READ E(I)", "20    CONTINUE"}},
      // Three blanks after the colon.
      {{"18 FOR I=1 TO 12", "     NEXT I"},
       ".()",
       {"18    KFIRST=IFIX(1)", "      KLAST=IFIX(12)", "      DO 20 K20=KFIRST,KLAST",
        "      I=FLOAT(K20)", "20    CONTINUE"}},
      // After the line number.
      {{"10 FOR I=1 TO 2", "20  NEXT I"},
       ".(.)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 20 K20=KFIRST,KLAST",
        "      I=FLOAT(K20)", "20    CONTINUE"}},
      // In an IF clause.
      {{"10 FOR I=1 TO 2", "20 IF X THEN A=1:  NEXT I"},
       ".(.)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      I=FLOAT(K40)", "20    IF (.NOT.(X)) GO TO 50", "      A=1", "40    CONTINUE",
        "50    CONTINUE"}},
      // A tab is no blank, and a line indented less than its numbered line is cut first.
      {{"10 FOR I=1 TO 2", "   \tNEXT I", "  NEXT I", "20 NEXT I"},
       ".(.)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 20 K20=KFIRST,KLAST",
        "      I=FLOAT(K20)", "      \tNEXT I", "      EXT I", "20    CONTINUE"}},
  });
  expectTranslations({
      {{"20  PRINT"}, {"20    WRITE (6,15)", "15    FORMAT (1X)"}},
      {{"20 A=1", "     PRINT X", "     GOTO 20", "      REM NOTE"},
       {"20    A=1", "      WRITE (6,15) X", "15    FORMAT (1X,F16.6)", "      GO TO 20",
        "C     NOTE"}},
      {{"10 IF A THEN X=1:  PRINT Y ELSE  Z=2"},
       {"10    IF (.NOT.(A)) GO TO 30", "      X=1", "      WRITE (6,15) Y", "      GO TO 40",
        "30    Z=2", "40    CONTINUE", "15    FORMAT (1X,F16.6)"}},
  });
}

TEST(LoopPairingTest, ANextKeepsTheLabelItIsGiven) {
  expectLoops({
      // The first statement of an ELSE clause carries the skip label 50.
      {{"10 FOR I=1 TO 2", "20 IF X THEN A=1 ELSE NEXT I"},
       ".(.)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      I=FLOAT(K40)", "20    IF (.NOT.(X)) GO TO 50", "      A=1", "      GO TO 60",
        "50    CONTINUE", "40    CONTINUE", "60    CONTINUE"}},
      {{"10 FOR I=1 TO 2", "20 FOR J=1 TO 2", "30 IF X THEN A=1 ELSE NEXT J,I"},
       ".(.(.))",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 60 K60=KFIRST,KLAST",
        "      I=FLOAT(K60)", "20    KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 50 K50=KFIRST,KLAST", "      J=FLOAT(K50)", "30    IF (.NOT.(X)) GO TO 70",
        "      A=1", "      GO TO 80", "70    CONTINUE", "50    CONTINUE", "60    CONTINUE",
        "80    CONTINUE"}},
      // A numbered NEXT's own label is not doubled, however its number is written.
      {{"10 FOR I=1 TO 2", "030 NEXT I"},
       ".(.)",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 30 K30=KFIRST,KLAST",
        "      I=FLOAT(K30)", "30    CONTINUE"}},
  });
}

TEST(LoopPairingTest, ShortLinesAndLinesBeforeTheFirstNumberChangeNothing) {
  expectLoops({
      // A line of one character is skipped by both passes: the NEXT keeps its position.
      {{"10 FOR I=1 TO 2", "5", "   NEXT I"},
       ".()",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 30 K30=KFIRST,KLAST",
        "      I=FLOAT(K30)", "30    CONTINUE"}},
      {{"10 FOR I=1 TO 2", "", "   NEXT I"},
       ".()",
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 30 K30=KFIRST,KLAST",
        "      I=FLOAT(K30)", "30    CONTINUE"}},
      // Before any numbered line a line is its statement from its first character.
      {{"FOR I=1 TO 2", "10 NEXT I"},
       "(.)",
       {"      KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 10 K10=KFIRST,KLAST",
        "      I=FLOAT(K10)", "10    CONTINUE"}},
  });
}

}  // namespace
}  // namespace transbas::testing
