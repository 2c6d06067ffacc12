#include "translate/statements/if.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/basic_text.h"
#include "translate/statements/statement_fixture.h"

namespace transbas::testing {
namespace {

TEST(RewriteConditionTest, RulesApplyInTheirOrder) {
  struct Case {
    const char* condition;
    const char* fortran;
  } cases[] = {
      {"A<=B", "A.LE.B"},
      {"A=<B", "A.LE.B"},
      {"A=>B", "A.GE.B"},
      {"A>=B", "A.GE.B"},
      {"A<>B", "A.NE.B"},
      {"A><B", "A.NE.B"},
      {"A=B", "A.EQ.B"},
      {"A<B", "A.LT.B"},
      {"A>B", "A.GT.B"},
      {"A<=B AND C<>D", "A.LE.B.AND.C.NE.D"},
      {"A=1 OR B=2", "A.EQ.1.OR.B.EQ.2"},
      {"NOT A", ".NOT. A"},
      {"NOT(A=1)", ".NOT.(A.EQ.1)"},
      {"A<B AND NOT C>D OR E=F", "A.LT.B.AND..NOT. C.GT.D.OR.E.EQ.F"},
      // Every occurrence, from the left.
      {"A=B AND C=D AND E=F", "A.EQ.B.AND.C.EQ.D.AND.E.EQ.F"},
      // Two-character operators first, in their order: "=<>" is "=<" and ">", not "=" and
      // "<>"; in ">=<" the "=<" of rule 2 comes before the ">=" of rule 4.
      {"A=<>B", "A.LE..GT.B"},
      {"A<=>B", "A.LE..GT.B"},
      {"A>=<B", "A.GT..LE.B"},
      // Matching on the plain characters: inside names and quoted texts as well.
      {"WORD=1", ".OR..EQ.1"},
      {"NOTE=1", ".NOT.E.EQ.1"},
      {"A$=\"X<Y\"", "A$.EQ.\"X.LT.Y\""},
      // AND and OR take one character from each side with them, blank or not.
      {"A=1AND B=2", "A.EQ..AND.B.EQ.2"},
      {"A=1 ORB=2", "A.EQ.1.OR..EQ.2"},
      // The search goes on past the character after the replacement.
      {"A ANDXANDY", "A.AND.ANDY"},
      {"A ORXORY", "A.OR.ORY"},
      // NOT keeps its neighbours and is searched again right after its replacement.
      {"NOTNOT A", ".NOT..NOT. A"},
      // Lower case words are left alone.
      {"a=1 and b<2 or not c", "a.EQ.1 and b.LT.2 or not c"},
      {"", ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(rewriteCondition(row.condition), row.fortran) << row.condition;
  }
}

TEST(RewriteConditionTest, AndOrAtTheFirstCharacterFail) {
  for (const char* condition : {"AND B", "OR B", "ORDER=1"}) {
    try {
      rewriteCondition(condition);
      ADD_FAILURE() << condition << ": no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind, ErrorKind::kUntranslatableStatement) << condition;
    }
  }
  EXPECT_EQ(rewriteCondition("X OR"), "X.OR.");
  EXPECT_EQ(rewriteCondition("X AND"), "X.AND.");
}

// Line 50 is the only line: the first FORMAT label is 15, the JumpLabel 10, so the skip label
// is 20 and the end label 30.
TEST(IfTest, EachShapeOfTheTable) {
  expectTranslations({
      // THEN n (the worked example).
      {{"50 IF A<=B AND C<>D THEN 100"}, {"50    IF (A.LE.B.AND.C.NE.D) GO TO 100"}},
      // THEN n ELSE m.
      {{"50 IF A=1 THEN 100 ELSE 200"}, {"50    IF (A.EQ.1) GO TO 100", "      GO TO 200"}},
      // THEN n ELSE t1: t2.
      {{"50 IF A=1 THEN 100 ELSE X=1: Y=2"},
       {"50    IF (A.EQ.1) GO TO 100", "      X=1", "      Y=2"}},
      // THEN s1: s2.
      {{"50 IF A=1 THEN X=1: Y=2"},
       {"50    IF (.NOT.(A.EQ.1)) GO TO 20", "      X=1", "      Y=2", "20    CONTINUE"}},
      // THEN s1: s2 ELSE m.
      {{"50 IF A=1 THEN X=1: Y=2 ELSE 300"},
       {"50    IF (.NOT.(A.EQ.1)) GO TO 300", "      X=1", "      Y=2"}},
      // THEN s1: s2 ELSE t1: t2: the first ELSE statement carries the skip label.
      {{"50 IF A=1 THEN X=1: Y=2 ELSE X=3: Y=4"},
       {"50    IF (.NOT.(A.EQ.1)) GO TO 20", "      X=1", "      Y=2", "      GO TO 30",
        "20    X=3", "      Y=4", "30    CONTINUE"}},
      // The worked example with a PRINT in the THEN clause.
      {{"60 IF X=1 THEN PRINT Y ELSE 300"},
       {"60    IF (.NOT.(X.EQ.1)) GO TO 300", "      WRITE (6,15) Y", "15    FORMAT (1X,F16.6)"}},
      // An unnumbered IF line has a blank label field.
      {{"50 A=1", "   IF A THEN 10"}, {"50    A=1", "      IF (A) GO TO 10"}},
  });
}

TEST(IfTest, ClauseTextRules) {
  expectTranslations({
      // Only the number after THEN counts.
      {{"50 IF A THEN 100: X=1"}, {"50    IF (A) GO TO 100"}},
      // THEN GOTO is a statement.
      {{"50 IF A THEN GOTO 100"},
       {"50    IF (.NOT.(A)) GO TO 20", "      GO TO 100", "20    CONTINUE"}},
      {{"50 IF A THEN 100 ELSE GOTO 200"}, {"50    IF (A) GO TO 100", "      GO TO 200"}},
      // An empty THEN clause is one empty statement.
      {{"50 IF A THEN"}, {"50    IF (.NOT.(A)) GO TO 20", "      ", "20    CONTINUE"}},
      // A colon at the end of a clause starts no further statement.
      {{"50 IF A THEN X=1:"}, {"50    IF (.NOT.(A)) GO TO 20", "      X=1", "20    CONTINUE"}},
      // Without a blank before THEN the condition loses its last character.
      {{"50 IF A=1THEN 100"}, {"50    IF (A.EQ.) GO TO 100"}},
      // A colon gets a blank after it; the ELSE position is the one found before, and the
      // ELSE statement starts at its first non-blank.
      {{"50 IF A THEN X=1:Y=2"},
       {"50    IF (.NOT.(A)) GO TO 20", "      X=1", "      Y=2", "20    CONTINUE"}},
      {{"50 IF A THEN X=1:Y=2 ELSE Z=3"},
       {"50    IF (.NOT.(A)) GO TO 20", "      X=1", "      Y=", "      GO TO 30", "20    Z=3",
        "30    CONTINUE"}},
      // A colon, THEN or ELSE inside a quoted text belongs to the text.
      {{"50 IF A THEN PRINT \"A:B\""},
       {"50    IF (.NOT.(A)) GO TO 20", "      WRITE (6,15)", "20    CONTINUE",
        "15    FORMAT (1X,3HA:B)"}},
      {{"50 IF A THEN PRINT \"A:B\": PRINT \"C:D\" ELSE 70"},
       {"50    IF (.NOT.(A)) GO TO 70", "      WRITE (6,15)", "      WRITE (6,25)",
        "15    FORMAT (1X,3HA:B)", "25    FORMAT (1X,3HC:D)"}},
      {{"50 IF A$=\"THEN\" THEN PRINT \"ELSE\" ELSE 300"},
       {"50    IF (.NOT.(A$.EQ.\"THEN\")) GO TO 300", "      WRITE (6,15)",
        "15    FORMAT (1X,4HELSE)"}},
      // An IF in a clause, reachable when no blank stands before it (here a tab after
      // ELSE), takes its whole statement.
      {{"50 IF A THEN X=1 ELSE\tIF B THEN PRINT Y"},
       {"50    IF (.NOT.(A)) GO TO 20", "      X=1", "      GO TO 30",
        "20    IF (.NOT.(B)) GO TO 40", "      WRITE (6,15) Y", "40    CONTINUE", "30    CONTINUE",
        "15    FORMAT (1X,F16.6)"}},
      // The label of a line that is a GOTO target is on the IF line itself.
      {{"50 IF A THEN 50"}, {"50    IF (A) GO TO 50"}},
  });
}

TEST(IfTest, ClauseStatementsKeepAllTheirLinesUnderTheCondition) {
  // Skip label 20, end label 30; the FORMAT labels run 15, 25 (read), 35 (prompt), 45, 55
  // (read), 65 (unused prompt): the labels the statements take do not move 20 and 30.
  TranslatedProgram program =
      translateProgram({"50 IF A THEN PRINT X: INPUT \"N\";N ELSE PRINT Y: INPUT Z"});
  EXPECT_EQ(joined(program.fortran), joined({
                                         "50    IF (.NOT.(A)) GO TO 20",
                                         "      WRITE (6,15) X",
                                         "      WRITE (6,35)",
                                         "35    FORMAT (1X,1HN)",
                                         "      READ (5,25) N",
                                         "      GO TO 30",
                                         "20    WRITE (6,45) Y",
                                         "      READ (5,55) Z",
                                         "30    CONTINUE",
                                         "15    FORMAT (1X,F16.6)",
                                         "25    FORMAT (I10)",
                                         "45    FORMAT (1X,F16.6)",
                                         "55    FORMAT (F16.6)",
                                     }));
  EXPECT_EQ(program.catalogue.formatLabel.text, "75");
  EXPECT_EQ(program.catalogue.jumpLabel.text, "30");
}

TEST(IfTest, TheLabelGivenToAClauseStatementStandsWhereItPutsItsOwn) {
  expectTranslations({
      // On the prompt's WRITE of an INPUT.
      {{"50 IF A THEN X=1 ELSE INPUT \"N\";N"},
       {"50    IF (.NOT.(A)) GO TO 20", "      X=1", "      GO TO 30", "20    WRITE (6,25)",
        "25    FORMAT (1X,1HN)", "      READ (5,15) N", "30    CONTINUE", "15    FORMAT (I10)"}},
      // On the KFIRST line of a FOR, whose loop has a label of its own: the catalogue found
      // it in the clause, and no NEXT closes it, so the nesting pass gave it 20.
      {{"50 IF A THEN X=1 ELSE FOR I=1 TO 2"},
       {"50    IF (.NOT.(A)) GO TO 30", "      X=1", "      GO TO 40", "30    KFIRST=IFIX(1)",
        "      KLAST=IFIX(2)", "      DO 20 K20=KFIRST,KLAST", "      I=FLOAT(K20)",
        "40    CONTINUE"}},
      // On the CONTINUE right after a comment.
      {{"50 IF A THEN X=1 ELSE REM NOTE: Y=2"},
       {"50    IF (.NOT.(A)) GO TO 20", "      X=1", "      GO TO 30", "C     NOTE",
        "20    CONTINUE", "      Y=2", "30    CONTINUE"}},
      // A comment with a blank field has no CONTINUE, and the line's own label is not used.
      {{"50 IF A THEN 'HI"}, {"50    IF (.NOT.(A)) GO TO 20", "C     HI", "20    CONTINUE"}},
      {{"50 IF A THEN 100 ELSE REM"}, {"50    IF (A) GO TO 100", "C     "}},
      // ON ... GOSUB and GOSUB as clause statements.
      {{"50 IF A THEN GOSUB 500 ELSE ON K GOSUB 500,600"},
       {"50    IF (.NOT.(A)) GO TO 20", "      CALL S500", "      GO TO 30", "20    KGOSUB=IFIX(K)",
        "      IF (KGOSUB.EQ.1) CALL S500", "      IF (KGOSUB.EQ.2) CALL S600", "30    CONTINUE"}},
      {{"50 IF A THEN X=1 ELSE ON K GOTO 70,80"},
       {"50    IF (.NOT.(A)) GO TO 20", "      X=1", "      GO TO 30", "20    KGOTO=IFIX(K)",
        "      GO TO (70,80), KGOTO", "30    CONTINUE"}},
  });
}

// Every label of the lines is defined once, and every WRITE and READ names a FORMAT that is
// there.
void expectEveryFormatOnce(const Lines& basic) {
  Lines fortran = translateLines(basic);
  std::map<std::string, int> defined;
  for (const auto& line : fortran) {
    std::string field = line.substr(0, 6);
    if (!line.starts_with("C") && field != "      ") ++defined[field];
  }
  for (const auto& [field, count] : defined) {
    EXPECT_EQ(count, 1) << "label field \"" << field << "\" in:\n" << joined(fortran);
  }
  for (const auto& line : fortran) {
    std::string statement = line.substr(6);
    if (!statement.starts_with("WRITE (") && !statement.starts_with("READ (")) continue;
    std::size_t comma = statement.find(',');
    std::string label = statement.substr(comma + 1, statement.find(')') - comma - 1);
    EXPECT_EQ(defined.count(labelField(label)), 1u) << line << " in:\n" << joined(fortran);
    bool isFormat = std::any_of(fortran.begin(), fortran.end(), [&](const std::string& other) {
      return other.starts_with(labelField(label) + "FORMAT (");
    });
    EXPECT_TRUE(isFormat) << line << " has no FORMAT in:\n" << joined(fortran);
  }
}

TEST(IfTest, EveryWriteAndReadOfTheClausesKeepsItsFormat) {
  expectEveryFormatOnce({"50 IF A THEN PRINT X: PRINT Y ELSE PRINT Z: LPRINT W"});
  expectEveryFormatOnce({"50 IF A THEN INPUT \"A\";A: INPUT \"B\";B ELSE CLS: INPUT C"});
  expectEveryFormatOnce({"10 GOSUB 500", "500 IF A THEN PRINT X: CLS ELSE INPUT \"Y\";Y: PRINT Y",
                         "510 PRINT \"AFTER\"", "520 IF B THEN 500 ELSE REM NONE: PRINT B"});
}

TEST(IfTest, AtASubroutineStartTheHeaderComesOnceBeforeTheIfLine) {
  expectTranslations({
      {{"10 GOSUB 500", "500 IF A THEN PRINT X ELSE 20"},
       {"10    CALL S500", "      END", "      SUBROUTINE S500", "500   IF (.NOT.(A)) GO TO 20",
        "      WRITE (6,15) X", "15    FORMAT (1X,F16.6)"}},
      {{"10 GOSUB 500", "500 IF A THEN 10"},
       {"10    CALL S500", "      END", "      SUBROUTINE S500", "500   IF (A) GO TO 10"}},
  });
}

TEST(IfTest, JumpLabelsSkipLineNumbersAndFollowOneAnother) {
  // Lines 10 to 30 take the jump labels up to 30; 40 is the JumpLabel; 50 is a line.
  expectTranslations({
      {{"10 IF A THEN X=1", "20 IF B THEN Y=1 ELSE Y=2", "30 A=1", "50 END"},
       {"10    IF (.NOT.(A)) GO TO 60", "      X=1", "60    CONTINUE",
        "20    IF (.NOT.(B)) GO TO 70", "      Y=1", "      GO TO 80", "70    Y=2",
        "80    CONTINUE", "30    A=1", "50    STOP"}},
  });
}

TEST(IfTest, MalformedConditionsStopTheTranslation) {
  EXPECT_EQ(translationError({"50 IF A=1 100"}), ErrorKind::kUntranslatableStatement);
  EXPECT_EQ(translationError({"50 IF THEN 100"}), ErrorKind::kUntranslatableStatement);
  EXPECT_EQ(translationError({"50 IF XTHEN 100"}), std::nullopt);  // an empty condition
  EXPECT_EQ(translationError({"50 IF A THEN ELSE 100"}), ErrorKind::kUntranslatableStatement);
  EXPECT_EQ(translationError({"50 IF A THEN X=1 ELSE 100"}), std::nullopt);
  EXPECT_EQ(translationError({"50 IF A=\"THEN\" 100"}), ErrorKind::kUntranslatableStatement);
  EXPECT_EQ(translationError({"50 IF AND B THEN 100"}), ErrorKind::kUntranslatableStatement);
  EXPECT_EQ(translationError({"50 IF ORDER=1 THEN 100"}), ErrorKind::kUntranslatableStatement);
  // A malformed clause statement fails in its own translator.
  EXPECT_EQ(translationError({"50 IF A THEN FOR I"}), ErrorKind::kUntranslatableStatement);
}

TEST(IfTest, ThirtyTwoIfsInsideOneAnother) {
  auto nested = [](int depth) {
    std::string line = "50 IF A THEN ";
    for (int k = 2; k <= depth; ++k) line += "IF A THEN ";
    return line + "X=1";
  };
  EXPECT_EQ(translationError({nested(32)}), std::nullopt);
  EXPECT_EQ(translationError({nested(33)}), ErrorKind::kIfNestedTooDeeply);
}

TEST(IfTest, PostLinesBeyondTheGroupsCapacityStopTheTranslation) {
  auto ifWith = [](int statements) {
    std::string line = "50 IF A THEN X=1";
    for (int k = 2; k <= statements; ++k) line += ": X=1";
    return line;
  };
  // 98 statements and the CONTINUE fill the 99 post-lines.
  EXPECT_EQ(translateLines({ifWith(98)}).size(), 100u);
  EXPECT_EQ(translationError({ifWith(99)}), ErrorKind::kTooManyPostLines);
  // The lines a clause statement brings count one by one: two ON statements of 61 lines
  // each fit their own groups but not the IF's.
  std::string targets = "500";
  for (int k = 2; k <= 60; ++k) targets += ",500";
  EXPECT_EQ(translationError({"50 IF A THEN 10 ELSE ON K GOSUB " + targets}), std::nullopt);
  EXPECT_EQ(
      translationError({"50 IF A THEN 10 ELSE ON K GOSUB " + targets + ": ON K GOSUB " + targets}),
      ErrorKind::kTooManyPostLines);
}

}  // namespace
}  // namespace transbas::testing
