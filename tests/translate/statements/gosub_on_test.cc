#include "translate/statements/gosub_on.h"

#include <gtest/gtest.h>

#include "translate/statements/statement_fixture.h"

namespace transbas::testing {
namespace {

// "ON K GOSUB " followed by `count` targets, all 500 so that the catalogue records one.
std::string onGosubWith(int count) {
  std::string line = "100 ON K GOSUB 500";
  for (int k = 2; k <= count; ++k) line += ",500";
  return line;
}

TEST(GosubTest, CallsTheSubroutineNamedAfterTheTargetsNumber) {
  expectTranslations({
      {{"140 GOSUB 500"}, {"140   CALL S500"}},
      // Leading zeros: the same name as the header of line 500.
      {{"140 GOSUB 0500"}, {"140   CALL S500"}},
      {{"140 GOSUB 500: PRINT X"}, {"140   CALL S500"}},
      // No numeric target gives 0.
      {{"140 GOSUB X"}, {"140   CALL S0"}},
      {{"140 GOSUB"}, {"140   CALL S0"}},
      {{"100 A=1", "    GOSUB 20"}, {"100   A=1", "      CALL S20"}},
  });
}

TEST(OnTest, GotoFormIsAComputedGoTo) {
  expectTranslations({
      {{"120 ON N GOTO 200,300,400"}, {"120   KGOTO=IFIX(N)", "      GO TO (200,300,400), KGOTO"}},
      {{"120 ON N+1 GOTO 200"}, {"120   KGOTO=IFIX(N+1)", "      GO TO (200), KGOTO"}},
      // The list ends at a ":".
      {{"120 ON N GOTO 200,300: X=1"}, {"120   KGOTO=IFIX(N)", "      GO TO (200,300), KGOTO"}},
      // ON ERROR GOTO holds "GOTO": ERROR becomes the expression.
      {{"100 ON ERROR GOTO 100"}, {"100   KGOTO=IFIX(ERROR)", "      GO TO (100), KGOTO"}},
      // GOTO is looked for before GOSUB.
      {{"100 ON K GOSUB 10: GOTO 20"},
       {"100   KGOTO=IFIX(K GOSUB 10:)", "      GO TO (20), KGOTO"}},
      {{"100 A=1", "    ON N GOTO 5,6"},
       {"100   A=1", "      KGOTO=IFIX(N)", "      GO TO (5,6), KGOTO"}},
  });
}

TEST(OnTest, GosubFormIsAChainOfCalls) {
  expectTranslations({
      {{"130 ON K GOSUB 500,600"},
       {"130   KGOSUB=IFIX(K)", "      IF (KGOSUB.EQ.1) CALL S500",
        "      IF (KGOSUB.EQ.2) CALL S600"}},
      {{"130 ON K GOSUB 500"}, {"130   KGOSUB=IFIX(K)", "      IF (KGOSUB.EQ.1) CALL S500"}},
      // A trailing comma adds no call; an empty item gives a CALL S without a number.
      {{"130 ON K GOSUB 10,20,"},
       {"130   KGOSUB=IFIX(K)", "      IF (KGOSUB.EQ.1) CALL S10",
        "      IF (KGOSUB.EQ.2) CALL S20"}},
      {{"130 ON K GOSUB 10,,20"},
       {"130   KGOSUB=IFIX(K)", "      IF (KGOSUB.EQ.1) CALL S10", "      IF (KGOSUB.EQ.2) CALL S",
        "      IF (KGOSUB.EQ.3) CALL S20"}},
      // Items are copied as typed, blanks and leading zeros included.
      {{"130 ON K GOSUB 100, 200,0300"},
       {"130   KGOSUB=IFIX(K)", "      IF (KGOSUB.EQ.1) CALL S100",
        "      IF (KGOSUB.EQ.2) CALL S 200", "      IF (KGOSUB.EQ.3) CALL S0300"}},
      {{"130 ON K GOSUB 10,20: PRINT X"},
       {"130   KGOSUB=IFIX(K)", "      IF (KGOSUB.EQ.1) CALL S10",
        "      IF (KGOSUB.EQ.2) CALL S20"}},
      // No targets at all: still one call.
      {{"130 ON K GOSUB"}, {"130   KGOSUB=IFIX(K)", "      IF (KGOSUB.EQ.1) CALL S"}},
  });
}

TEST(OnTest, NeitherFormPassesThroughUnchanged) {
  expectTranslations({
      {{"100 ON X GO TO 10,20"}, {"100   ON X GO TO 10,20"}},
      {{"100 ON KEY(1) STOP"}, {"100   ON KEY(1) STOP"}},
      {{"100 ON"}, {"100   ON"}},
  });
}

TEST(OnTest, AtASubroutineStartTheHeaderComesFirst) {
  expectTranslations({
      {{"10 GOSUB 500", "500 ON K GOTO 10,20"},
       {"10    CALL S500", "      END", "      SUBROUTINE S500", "500   KGOTO=IFIX(K)",
        "      GO TO (10,20), KGOTO"}},
      {{"10 GOSUB 500", "500 ON K GOSUB 600", "600 RETURN"},
       {"10    CALL S500", "      END", "      SUBROUTINE S500", "500   KGOSUB=IFIX(K)",
        "      IF (KGOSUB.EQ.1) CALL S600", "      END", "      SUBROUTINE S600", "600   RETURN"}},
  });
}

TEST(OnTest, NoExpressionStopsTheTranslation) {
  EXPECT_EQ(translationError({"100 ON GOTO 10"}), ErrorKind::kUntranslatableStatement);
  EXPECT_EQ(translationError({"100 ON GOSUB 10,20"}), ErrorKind::kUntranslatableStatement);
  // A blank on either side is enough: the expression is then empty.
  EXPECT_EQ(joined(translateLines({"100 ON  GOTO 10"})),
            joined({"100   KGOTO=IFIX()", "      GO TO (10), KGOTO"}));
}

TEST(OnTest, MoreGosubTargetsThanPostLinesStopTheTranslation) {
  EXPECT_EQ(translateLines({onGosubWith(99)}).size(), 100u);
  EXPECT_EQ(translationError({onGosubWith(100)}), ErrorKind::kTooManyPostLines);
}

}  // namespace
}  // namespace transbas::testing
