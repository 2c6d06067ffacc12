#include "translate/line_translator.h"

#include <gtest/gtest.h>

#include "translate/catalogue.h"

namespace transbas {
namespace {

using Lines = std::vector<std::string>;

// Translates the lines in order, as the translation pass does, and gives the FORTRAN lines
// of the last one.
Lines translate(const std::vector<std::string>& lines, const std::vector<float>& subroutines = {}) {
  Catalogue catalogue;
  for (float target : subroutines) {
    append(catalogue.subroutineTable, kSubroutineTableCapacity, ErrorKind::kSubroutineTableFull,
           target);
  }
  catalogue.formatLabel = allocateLabel(catalogue, 15);
  catalogue.jumpLabel = allocateLabel(catalogue, 10);
  Translation translation(catalogue);
  Lines out;
  for (const auto& line : lines) {
    out.clear();
    const OutputGroup* group = translateLine(translation, line);
    if (!group) continue;
    forEachLine(*group, [&](std::string_view text, bool) { out.emplace_back(text); });
  }
  return out;
}

TEST(LineTranslatorTest, PassThroughAndComments) {
  struct Case {
    std::vector<std::string> lines;
    Lines fortran;
  } cases[] = {
      {{"100 LET A=1"}, {"100    A=1"}},  // the blank after LET stays
      {{"100 DIM A(10)"}, {"100   DIMENSION A(10)"}},
      {{"100 GOTO 200"}, {"100   GO TO 200"}},
      {{"100 END"}, {"100   STOP"}},
      {{"100 RETURN"}, {"100   RETURN"}},
      {{"100 STOP"}, {"100   STOP"}},
      {{"100 ENDIF"}, {"100   ENDIF"}},
      {{"100 print x"}, {"100   print x"}},
      {{"100 A=B^2"}, {"100   A=B**2"}},
      {{"100 X=INT(Y)+LOG(Z)"}, {"100   X=AINT(Y)+ALOG(Z)"}},
      {{"100 X=AINT(Y)^SQR(2)"}, {"100   X=AAINT(Y)**SQRT(2)"}},
      {{"100 A$=\"2^3\""}, {"100   A$=\"2**3\""}},
      {{"100 X=SGN(A)+ATN(B)+LOG10(C)"}, {"100   X=SIGN(A)+ATAN(B)+ALOG10(C)"}},
      {{"123456789 X=1"}, {"123456X=1"}},  // the label field is cut to six columns
      {{"100 "}, {"100   "}},
      {{"100 A=1", "    B=2"}, {"      B=2"}},
      {{"100 REM HELLO"}, {"C     HELLO", "100   CONTINUE"}},
      {{"100 REMARK"}, {"C     ARK", "100   CONTINUE"}},
      {{"100 REM"}, {"C     ", "100   CONTINUE"}},
      {{"100 '   NOTE"}, {"C     NOTE", "100   CONTINUE"}},
      {{"100 A=1", "    'NOTE"}, {"C     NOTE"}},
      {{"100 A=1", "    REM X: Y"}, {"C     X: Y"}},
      {{""}, {}},
      {{"X"}, {}},
      // Before the first numbered line a line is its statement from its first character.
      {{"REM X"}, {"C     X"}},
      {{"AB=1"}, {"      AB=1"}},
      {{"END"}, {"      STOP"}},
      // A statement starts at its first non-blank, also after the line number.
      {{"100  A=1"}, {"100   A=1"}},
      {{"100 A=1", "      B=2"}, {"      B=2"}},
      {{"100   REM X"}, {"C     X", "100   CONTINUE"}},
      // A tab is no blank.
      {{"100 \tA=1"}, {"100   \tA=1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(c.lines), c.fortran) << c.lines.back();
}

TEST(LineTranslatorTest, SubroutineHeaderAtGosubTargets) {
  EXPECT_EQ(translate({"500 RETURN"}, {500}),
            (Lines{"      END", "      SUBROUTINE S500", "500   RETURN"}));
  EXPECT_EQ(translate({"500 REM START"}, {500}),
            (Lines{"      END", "      SUBROUTINE S500", "C     START", "500   CONTINUE"}));
  EXPECT_EQ(translate({"500 RETURN", "    A=1"}, {500}), Lines{"      A=1"});
}

TEST(LineTranslatorTest, NumberedLineWithoutBlankIsAnError) {
  try {
    translate({"100"});
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind, ErrorKind::kUntranslatableStatement);
  }
}

TEST(LineTranslatorTest, FunctionNamesEveryOccurrenceLeftToRight) {
  EXPECT_EQ(substituteFunctionNames("A^B^C"), "A**B**C");
  EXPECT_EQ(substituteFunctionNames("INT(INT(X))"), "AINT(AINT(X))");
  EXPECT_EQ(substituteFunctionNames("LOGLOG"), "ALOGALOG");
  EXPECT_EQ(substituteFunctionNames("int(x)"), "int(x)");
  EXPECT_EQ(substituteFunctionNames(std::string(100000, '^')).size(), 200000u);
}

TEST(LineTranslatorTest, PollsAfterReadingAfterTheCutAndAtDispatch) {
  Catalogue catalogue;
  catalogue.formatLabel = allocateLabel(catalogue, 15);
  int polls = 0;
  Translation translation(catalogue, [&polls] { ++polls; });
  translateLine(translation, "100 A=1");
  EXPECT_EQ(polls, 2);
  translateLine(translation, "    B=1");
  EXPECT_EQ(polls, 5);
  // Every statement of an IF's clauses is dispatched, and polled, on its own.
  translateLine(translation, "100 IF A THEN B=1: C=2");
  EXPECT_EQ(polls, 9);
}

}  // namespace
}  // namespace transbas
