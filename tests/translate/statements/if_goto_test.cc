// IF condition GOTO line, the form BASIC allows without THEN, and IF statements nested in the
// clauses of others.
#include <gtest/gtest.h>

#include "translate/statements/statement_fixture.h"

namespace transbas::testing {
namespace {

// Line 50 alone: the FORMAT label is 15, the skip label 20 and the end label 30.
TEST(IfGotoTest, TheGotoStandsForThen) {
  expectTranslations({
      {{"50 IF A GOTO 100"}, {"50    IF (A) GO TO 100"}},
      {{"50 IF A GOTO 100 ELSE 200"}, {"50    IF (A) GO TO 100", "      GO TO 200"}},
      {{"1600 IF A$=\"\" GOTO 1590"}, {"1600  IF (A$.EQ.\"\") GO TO 1590"}},
      {{"130 IF OMG<0 OR OMG>2 GOTO 120"}, {"130   IF (OMG.LT.0.OR.OMG.GT.2) GO TO 120"}},
      {{"50 IF A GOTO 100 ELSE PRINT X"},
       {"50    IF (A) GO TO 100", "      WRITE (6,15) X", "15    FORMAT (1X,F16.6)"}},
      // Stage 1 keeps the colons after it together, and what follows the number is dropped,
      // as after THEN n.
      {{"100 IF X GOTO 200: B=2"}, {"100   IF (X) GO TO 200"}},
      // Not a number after it: the clause is statements, as after THEN.
      {{"50 IF A GOTO X: PRINT"},
       {"50    IF (.NOT.(A)) GO TO 20", "      X", "      WRITE (6,15)", "20    CONTINUE",
        "15    FORMAT (1X)"}},
      // A THEN before it is kept: the GOTO is then a statement of the clause.
      {{"50 IF A THEN GOTO 10"},
       {"50    IF (.NOT.(A)) GO TO 20", "      GO TO 10", "20    CONTINUE"}},
      // A GOTO inside a quoted text is text; the free one after it counts.
      {{"50 IF A$=\" GOTO \" THEN 100"}, {"50    IF (A$.EQ.\" GOTO \") GO TO 100"}},
      {{"50 IF A$=\" GOTO \" GOTO 100"}, {"50    IF (A$.EQ.\" GOTO \") GO TO 100"}},
      // A THEN in a quoted text is no THEN.
      {{"50 IF A$=\"THEN\" GOTO 100"}, {"50    IF (A$.EQ.\"THEN\") GO TO 100"}},
  });
}

TEST(IfGotoTest, WithoutThenOrAGotoBeforeElseTheIfIsRefused) {
  struct Case {
    const char* why;
    const char* line;
  } cases[] = {
      {"neither THEN nor GOTO", "50 IF A=1 100"},
      {"GOSUB is no THEN", "50 IF A GOSUB 100"},
      {"the GOTO comes after ELSE", "50 IF A GOSUB 100 ELSE GOTO 200"},
      {"no blank after GOTO", "50 IF A GOTO100"},
      {"no condition before GOTO", "50 IF GOTO 100"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(translationError({row.line}), ErrorKind::kUntranslatableStatement)
        << row.why << ": " << row.line;
  }
}

// An IF in a clause is read whole at every depth: a tab, which stage 1 does not take for a
// blank, lets such lines through.
TEST(IfGotoTest, NestedIfsAreReadWholeAtEveryDepth) {
  expectTranslations({
      {{"50 IF X GOTO 100 ELSE IF Y GOTO 200 ELSE PRINT Z"},
       {"50    IF (X) GO TO 100", "      IF (Y) GO TO 200", "      WRITE (6,15) Z",
        "15    FORMAT (1X,F16.6)"}},
      {{"50 IF A THEN 10 ELSE\tIF B THEN 20 ELSE\tIF C THEN 30 ELSE PRINT D"},
       {"50    IF (A) GO TO 10", "      IF (B) GO TO 20", "      IF (C) GO TO 30",
        "      WRITE (6,15) D", "15    FORMAT (1X,F16.6)"}},
      {{"50 IF A THEN 10 ELSE IF B THEN 20 ELSE IF C THEN 30 ELSE IF D THEN 40"},
       {"50    IF (A) GO TO 10", "      IF (B) GO TO 20", "      IF (C) GO TO 30",
        "      IF (D) GO TO 40"}},
      // Skip labels at each depth: 20 for the outer IF, 30 for the inner one.
      {{"50 IF A THEN IF B THEN PRINT C"},
       {"50    IF (.NOT.(A)) GO TO 20", "      IF (.NOT.(B)) GO TO 30", "      WRITE (6,15) C",
        "30    CONTINUE", "20    CONTINUE", "15    FORMAT (1X,F16.6)"}},
      {{"50 IF A THEN 10 ELSE IF B THEN IF C THEN PRINT D"},
       {"50    IF (A) GO TO 10", "      IF (.NOT.(B)) GO TO 20", "      IF (.NOT.(C)) GO TO 30",
        "      WRITE (6,15) D", "30    CONTINUE", "20    CONTINUE", "15    FORMAT (1X,F16.6)"}},
  });
}

}  // namespace
}  // namespace transbas::testing
