#include "structure/splitter.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/basic_text.h"

namespace transbas {
namespace {

using Lines = std::vector<std::string>;

Lines split(const std::string& line) {
  Lines out;
  auto refusal = splitLine(line, instr(line, " "),
                           [&](std::string_view statement) { out.emplace_back(statement); });
  EXPECT_FALSE(refusal) << line;
  return out;
}

TEST(SplitLineTest, CutsAtColonsAndIndents) {
  struct Case {
    const char* source;
    Lines structured;
  } cases[] = {
      {"100 PRINT A: PRINT B", {"100 PRINT A", "    PRINT B"}},
      {"100 A=1 : B=2", {"100 A=1 ", "    B=2"}},  // the blank before the colon stays
      {"100 A=1:B=2", {"100 A=1", "    B=2"}},
      {"100 IF X THEN A=1: B=2", {"100 IF X THEN A=1: B=2"}},
      {"100 A=1: IF X THEN B=2: C=3", {"100 A=1", "    IF X THEN B=2: C=3"}},
      // The GOTO after an IF stands for THEN when no THEN or ELSE comes before it.
      {"100 IF X GOTO 200: B=2", {"100 IF X GOTO 200: B=2"}},
      {"100 A=1: IF X GOTO 200: B=2", {"100 A=1", "    IF X GOTO 200: B=2"}},
      {"100 IF X THEN GOTO 200: B=2", {"100 IF X THEN GOTO 200: B=2"}},
      {"100 PRINT \" GOTO \": IF X GOTO 20: B=1",
       {"100 PRINT \" GOTO \"", "    IF X GOTO 20: B=1"}},
      {"100 IF X GOSUB 200 ELSE GOTO 300: B=2", {"100 IF X GOSUB 200 ELSE GOTO 300", "    B=2"}},
      {"100 GOTO 200: IF X THEN 300", {"100 GOTO 200", "    IF X THEN 300"}},
      {"100 IF X GOTO 200: PRINT \" IF \"", {"100 IF X GOTO 200: PRINT \" IF \""}},
      {"100 A=1: REM NOTE: X", {"100 A=1", "    REM NOTE: X"}},
      {"100 A=1:'NOTE: X", {"100 A=1", "    'NOTE: X"}},
      {"100 A=1: 'X: REM Y: Z", {"100 A=1", "    'X: REM Y: Z"}},
      {"100 A=1::B=2", {"100 A=1", "    ", "    B=2"}},
      {"100 A=1:", {"100 A=1"}},
      {"100 A=1:   ", {"100 A=1"}},
      {"   ", {""}},
      {"", {""}},
      {"10PRINT:X", {"10PRINT", "X"}},  // no blank: no indentation
      {"  20 A=1: B=2", {"  20 A=1", " B=2"}},
      {"10 if x then a=1: b=2", {"10 if x then a=1", "   b=2"}},  // lower case is no marker
      // Quoted texts stay whole: no cut, no blank and no marker inside them.
      {"100 PRINT \"A:B\": C=1", {"100 PRINT \"A:B\"", "    C=1"}},
      {"100 PRINT \"A:B", {"100 PRINT \"A:B"}},
      {"100 PRINT \" REM \": C=1", {"100 PRINT \" REM \"", "    C=1"}},
      {"100 PRINT \" IF \": A$=\" THEN \": C=1",
       {"100 PRINT \" IF \"", "    A$=\" THEN \"", "    C=1"}},
      {"100 IF A$=\":\" THEN B=1: C=2", {"100 IF A$=\":\" THEN B=1: C=2"}},
      // A marker needs its blank in front, and " THEN " its blank behind, which the cut-off
      // trailing blanks do not give.
      {"100 A=1: XREM Y: Z", {"100 A=1", "    XREM Y", "    Z"}},
      {"100 IF X: Y THEN ", {"100 IF X", "    Y THEN"}},
      // " IF " and " REM " are markers only with their blanks: DIF is no second IF, with or
      // without a colon in the line, and REMAIN starts no comment.
      {"100 IF A>B THEN DIF =A-B", {"100 IF A>B THEN DIF =A-B"}},
      {"100 IF A>B THEN DIF =A-B: C=1", {"100 IF A>B THEN DIF =A-B: C=1"}},
      {"100 A=1: PRINT REMAIN: B=2", {"100 A=1", "    PRINT REMAIN", "    B=2"}},
      {"100 A=1: PRINT X 'REM: B=2", {"100 A=1", "    PRINT X 'REM: B=2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.source), c.structured) << c.source;
}

TEST(SplitLineTest, RefusesASecondIfAfterThen) {
  Lines out;
  auto refusal = splitLine("100 IF A THEN 200:IF B THEN 300", 4,
                           [&](std::string_view statement) { out.emplace_back(statement); });
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(refusal->changedLine, "100 IF A THEN 200: IF B THEN 300");
  EXPECT_EQ(refusal->firstIf, 4);
  EXPECT_EQ(refusal->ifAfterThen, 19);

  // An IF inside a quoted text after THEN is no second IF.
  EXPECT_EQ(split("100 IF A THEN PRINT \" IF \""), Lines{"100 IF A THEN PRINT \" IF \""});
}

// The GOTO that stands for THEN: a second IF after it is refused as after THEN, with and
// without colons in the line.
TEST(SplitLineTest, RefusesASecondIfAfterTheGotoThatStandsForThen) {
  struct Case {
    const char* source;
    const char* changed;
    long firstIf;
    long secondIf;
  } cases[] = {
      {"100 IF A GOTO 10: IF B THEN 20", "100 IF A GOTO 10: IF B THEN 20", 4, 18},
      {"100 IF A GOTO 10:IF B GOTO 20", "100 IF A GOTO 10: IF B GOTO 20", 4, 18},
      {"100 IF A GOTO 10 ELSE IF B THEN 20", "100 IF A GOTO 10 ELSE IF B THEN 20", 4, 22},
  };
  for (const auto& c : cases) {
    auto refusal = splitLine(c.source, 4, [&](std::string_view) { ADD_FAILURE() << c.source; });
    ASSERT_TRUE(refusal) << c.source;
    EXPECT_EQ(refusal->changedLine, c.changed);
    EXPECT_EQ(refusal->firstIf, c.firstIf) << c.source;
    EXPECT_EQ(refusal->ifAfterThen, c.secondIf) << c.source;
  }
  // A GOTO after ELSE stands for nothing: the line is cut at its colon, and the IF after it
  // is no second one.
  EXPECT_EQ(split("100 IF A GOSUB 10 ELSE GOTO 20: IF B GOSUB 30"),
            (Lines{"100 IF A GOSUB 10 ELSE GOTO 20", "    IF B GOSUB 30"}));
}

TEST(FinalEndTest, OnlyWhenTheLastLineLacksEnd) {
  EXPECT_EQ(finalEndLine("900 GOTO 100", 4), "    END");
  EXPECT_EQ(finalEndLine("", 0), "END");
  EXPECT_EQ(finalEndLine("900 END", 4), std::nullopt);
  EXPECT_EQ(finalEndLine("10 PRINT \"THE END\"", 3), std::nullopt);  // END anywhere counts
  EXPECT_EQ(indentOf("100 A=1"), 4);
  EXPECT_EQ(indentOf("10PRINT"), 0);
}

}  // namespace
}  // namespace transbas
