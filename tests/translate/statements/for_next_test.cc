#include "translate/statements/for_next.h"

#include <gtest/gtest.h>

#include "translate/statements/statement_fixture.h"

namespace transbas::testing {
namespace {

TEST(ForNextTest, ALoopBecomesADoLoopOnTheLabelOfItsNext) {
  expectTranslations({
      // The worked example.
      {{"20 FOR I=1 TO 10 STEP 2", "100 NEXT I"},
       {"20    KFIRST=IFIX(1)", "      KLAST=IFIX(10)", "      KSTEP=IFIX(2)",
        "      DO 100 K100=KFIRST,KLAST,KSTEP", "      I=FLOAT(K100)", "100   CONTINUE"}},
      // Without STEP there is no KSTEP line and the DO ends in KLAST.
      {{"20 FOR I=1 TO 10", "30 NEXT I"},
       {"20    KFIRST=IFIX(1)", "      KLAST=IFIX(10)", "      DO 30 K30=KFIRST,KLAST",
        "      I=FLOAT(K30)", "30    CONTINUE"}},
      {{"20 FOR I=10 TO 1 STEP -1", "30 NEXT I"},
       {"20    KFIRST=IFIX(10)", "      KLAST=IFIX(1)", "      KSTEP=IFIX(-1)",
        "      DO 30 K30=KFIRST,KLAST,KSTEP", "      I=FLOAT(K30)", "30    CONTINUE"}},
      // Values are copied as written.
      {{"20 FOR X=A+1 TO N*2 STEP K/2", "30 NEXT X"},
       {"20    KFIRST=IFIX(A+1)", "      KLAST=IFIX(N*2)", "      KSTEP=IFIX(K/2)",
        "      DO 30 K30=KFIRST,KLAST,KSTEP", "      X=FLOAT(K30)", "30    CONTINUE"}},
      // The word after the first value is skipped whatever it is.
      {{"20 FOR I=1 UPTO 5", "30 NEXT I"},
       {"20    KFIRST=IFIX(1)", "      KLAST=IFIX(5)", "      DO 30 K30=KFIRST,KLAST",
        "      I=FLOAT(K30)", "30    CONTINUE"}},
      // Each variable after NEXT closes a loop, each with a CONTINUE of its own label, also
      // beyond the loops that are open.
      {{"10 FOR I=1 TO 2", "20 NEXT I,J"},
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 20 K20=KFIRST,KLAST",
        "      I=FLOAT(K20)", "20    CONTINUE", "40    CONTINUE"}},
  });
}

TEST(ForNextTest, FieldsAreFoundByPositionOnly) {
  expectTranslations({
      // STEP inside a name counts: the last value is NSTEPS, the step value is empty.
      {{"20 FOR I=1 TO NSTEPS", "30 NEXT I"},
       {"20    KFIRST=IFIX(1)", "      KLAST=IFIX(NSTEPS)", "      KSTEP=IFIX()",
        "      DO 30 K30=KFIRST,KLAST,KSTEP", "      I=FLOAT(K30)", "30    CONTINUE"}},
      // Blanks around "=": the variable keeps its blank, the first value is empty, the last
      // value is the word TO.
      {{"20 FOR I = 1 TO 10", "30 NEXT I"},
       {"20    KFIRST=IFIX()", "      KLAST=IFIX(TO)", "      DO 30 K30=KFIRST,KLAST",
        "      I =FLOAT(K30)", "30    CONTINUE"}},
  });
}

TEST(ForNextTest, NestedAndUnnumberedLoopsTakeTheLabelsOfTheNestingPass) {
  expectTranslations({
      {{"10 FOR I=1 TO 2", "20 FOR J=1 TO 3", "30 NEXT J", "40 NEXT I"},
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      I=FLOAT(K40)", "20    KFIRST=IFIX(1)", "      KLAST=IFIX(3)",
        "      DO 30 K30=KFIRST,KLAST", "      J=FLOAT(K30)", "30    CONTINUE", "40    CONTINUE"}},
      // An unnumbered NEXT gets the next jump label: 40 is the JumpLabel, 50 is free.
      {{"10 FOR I=1 TO 2", "20 X=I", "30 Y=I", "   NEXT I"},
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 50 K50=KFIRST,KLAST",
        "      I=FLOAT(K50)", "20    X=I", "30    Y=I", "50    CONTINUE"}},
      // ... and 60 when 50 is a line number.
      {{"10 FOR I=1 TO 2", "20 X=I", "30 Y=I", "   NEXT I", "50 END"},
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 60 K60=KFIRST,KLAST",
        "      I=FLOAT(K60)", "20    X=I", "30    Y=I", "60    CONTINUE", "50    STOP"}},
      // Two loops on one source line, cut into unnumbered statements.
      {{"10 FOR I=1 TO 2", "   FOR J=1 TO 2", "   PRINT I;J", "   NEXT J", "   NEXT I"},
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 40 K40=KFIRST,KLAST",
        "      I=FLOAT(K40)", "      KFIRST=IFIX(1)", "      KLAST=IFIX(2)",
        "      DO 30 K30=KFIRST,KLAST", "      J=FLOAT(K30)", "      WRITE (6,15) I,J",
        "15    FORMAT (1X,I10,I10)", "30    CONTINUE", "40    CONTINUE"}},
      // Loops one after the other.
      {{"10 FOR I=1 TO 2", "20 NEXT I", "30 FOR I=3 TO 4", "40 NEXT I"},
       {"10    KFIRST=IFIX(1)", "      KLAST=IFIX(2)", "      DO 20 K20=KFIRST,KLAST",
        "      I=FLOAT(K20)", "20    CONTINUE", "30    KFIRST=IFIX(3)", "      KLAST=IFIX(4)",
        "      DO 40 K40=KFIRST,KLAST", "      I=FLOAT(K40)", "40    CONTINUE"}},
  });
}

TEST(ForNextTest, AtASubroutineStartTheHeaderComesFirst) {
  expectTranslations({
      {{"10 GOSUB 500", "500 FOR I=1 TO 2 STEP 1", "510 NEXT I"},
       {"10    CALL S500", "      END", "      SUBROUTINE S500", "500   KFIRST=IFIX(1)",
        "      KLAST=IFIX(2)", "      KSTEP=IFIX(1)", "      DO 510 K510=KFIRST,KLAST,KSTEP",
        "      I=FLOAT(K510)", "510   CONTINUE"}},
  });
}

TEST(ForNextTest, AMalformedForStopsTheTranslation) {
  // No "=".
  EXPECT_EQ(translationError({"10 FOR I", "20 NEXT I"}), ErrorKind::kUntranslatableStatement);
  EXPECT_EQ(translationError({"10 FOR", "20 NEXT"}), ErrorKind::kUntranslatableStatement);
  // No blank after the first value.
  EXPECT_EQ(translationError({"10 FOR I=1", "20 NEXT I"}), ErrorKind::kUntranslatableStatement);
}

}  // namespace
}  // namespace transbas::testing
