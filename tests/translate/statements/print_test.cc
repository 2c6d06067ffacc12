#include "translate/statements/print.h"

#include <gtest/gtest.h>

#include "translate/statements/statement_fixture.h"

namespace transbas::testing {
namespace {

TEST(PrintTest, ItemsBecomeTheWriteListAndTheirDescriptors) {
  expectTranslations({
      // The road of one line and the worked example.
      {{"100 PRINT A"}, {"100   WRITE (6,15) A", "15    FORMAT (1X,F16.6)"}},
      {{"100 PRINT \"X=\";X"}, {"100   WRITE (6,15) X", "15    FORMAT (1X,2HX=,F16.6)"}},
      // No items: an empty record.
      {{"100 PRINT"}, {"100   WRITE (6,15)", "15    FORMAT (1X)"}},
      // A trailing separator is dropped.
      {{"100 PRINT X;"}, {"100   WRITE (6,15) X", "15    FORMAT (1X,F16.6)"}},
      {{"100 PRINT X,"}, {"100   WRITE (6,15) X", "15    FORMAT (1X,F16.6)"}},
      {{"100 PRINT X;Y;"}, {"100   WRITE (6,15) X,Y", "15    FORMAT (1X,F16.6,F16.6)"}},
      // Quoted texts only: no WRITE list, Hollerith constants, an empty one as 0H.
      {{"100 PRINT \"A\";\"BC\""}, {"100   WRITE (6,15)", "15    FORMAT (1X,1HA,2HBC)"}},
      {{"100 PRINT \"\""}, {"100   WRITE (6,15)", "15    FORMAT (1X,0H)"}},
      {{"100 PRINT \"\";X"}, {"100   WRITE (6,15) X", "15    FORMAT (1X,0H,F16.6)"}},
      // Blanks and separators inside a quoted text stay in it.
      {{"100 PRINT \"A, B; C\""}, {"100   WRITE (6,15)", "15    FORMAT (1X,7HA, B; C)"}},
      // Commas only: one item, copied as written, one descriptor.
      {{"100 PRINT A, B, C"}, {"100   WRITE (6,15) A, B, C", "15    FORMAT (1X,F16.6)"}},
      // A comma before the first ";" ends an item; after the last ";" the rest is one item.
      {{"100 PRINT A,B;C"}, {"100   WRITE (6,15) A,B,C", "15    FORMAT (1X,F16.6,F16.6,F16.6)"}},
      {{"100 PRINT A;B,C"}, {"100   WRITE (6,15) A,B,C", "15    FORMAT (1X,F16.6,F16.6)"}},
      // A ";" inside a quoted text counts too: the commas before it end items.
      {{"100 PRINT A,B,\"X;Y\""},
       {"100   WRITE (6,15) A,B", "15    FORMAT (1X,F16.6,F16.6,3HX;Y)"}},
      // A subscript comma ends an item when a ";" follows: three descriptors.
      {{"100 PRINT A(1,2);B"},
       {"100   WRITE (6,15) A(1,2),B", "15    FORMAT (1X,F16.6,F16.6,F16.6)"}},
      {{"100 PRINT A(1,2)"}, {"100   WRITE (6,15) A(1,2)", "15    FORMAT (1X,F16.6)"}},
  });
}

TEST(PrintTest, DescriptorsFollowTheFrontOfTheRemainingList) {
  expectTranslations({
      {{"100 PRINT A$"}, {"100   WRITE (6,15) A$", "15    FORMAT (1X,A6)"}},
      {{"100 PRINT AB$"}, {"100   WRITE (6,15) AB$", "15    FORMAT (1X,A6)"}},
      // "$" beyond the third character: the first letter decides.
      {{"100 PRINT NAME$"}, {"100   WRITE (6,15) NAME$", "15    FORMAT (1X,I10)"}},
      {{"100 PRINT ZONE$"}, {"100   WRITE (6,15) ZONE$", "15    FORMAT (1X,F16.6)"}},
      // I to N inclusive are integers; H and O are not.
      {{"100 PRINT I;N;H;O"},
       {"100   WRITE (6,15) I,N,H,O", "15    FORMAT (1X,I10,I10,F16.6,F16.6)"}},
      {{"100 PRINT 3*K"}, {"100   WRITE (6,15) 3*K", "15    FORMAT (1X,F16.6)"}},
      {{"100 PRINT K*3"}, {"100   WRITE (6,15) K*3", "15    FORMAT (1X,I10)"}},
      // A blank in front of an item is kept and makes it F16.6 whatever its name.
      {{"100 PRINT I; J"}, {"100   WRITE (6,15) I, J", "15    FORMAT (1X,I10,F16.6)"}},
      // The three characters are those of the list, not of the item: "I;$" holds a "$".
      {{"100 PRINT I;$"}, {"100   WRITE (6,15) I,$", "15    FORMAT (1X,A6,A6)"}},
      {{"100 PRINT \"A\";B$;I;X"},
       {"100   WRITE (6,15) B$,I,X", "15    FORMAT (1X,1HA,A6,I10,F16.6)"}},
      // PRINT # is not recognised: the channel is an expression item.
      {{"100 PRINT #1,X"}, {"100   WRITE (6,15) #1,X", "15    FORMAT (1X,F16.6)"}},
  });
}

TEST(PrintTest, TabSpcAndUsingItems) {
  expectTranslations({
      {{"100 PRINT TAB(10);X"}, {"100   WRITE (6,15) X", "15    FORMAT (1X,F16.6)"}},
      {{"100 PRINT X;TAB(10);Y"}, {"100   WRITE (6,15) X,Y", "15    FORMAT (1X,F16.6,F16.6)"}},
      {{"100 PRINT SPC(5);\"A\""}, {"100   WRITE (6,15)", "15    FORMAT (1X,5X,1HA)"}},
      {{"100 PRINT SPC(12)"}, {"100   WRITE (6,15)", "15    FORMAT (1X,12X)"}},
      // The character after a closing quote, or after the ")" of TAB( and SPC(, goes with it.
      {{"100 PRINT \"A\"X"}, {"100   WRITE (6,15)", "15    FORMAT (1X,1HA)"}},
      {{"100 PRINT TAB(5)XY"}, {"100   WRITE (6,15) Y", "15    FORMAT (1X,F16.6)"}},
      {{"100 PRINT SPC(2)XY"}, {"100   WRITE (6,15) Y", "15    FORMAT (1X,2X,F16.6)"}},
      // USING is dropped up to its first ";".
      {{"100 PRINT USING \"##.#\";X"}, {"100   WRITE (6,15) X", "15    FORMAT (1X,F16.6)"}},
      // ... also a ";" inside its format string, the rest of which becomes an item.
      {{"100 PRINT USING \"#;#\";X"},
       {"100   WRITE (6,15) #\",X", "15    FORMAT (1X,F16.6,F16.6)"}},
      // Without a ";" the rest of the list is dropped.
      {{"100 PRINT USING \"##.#\",X"}, {"100   WRITE (6,15)", "15    FORMAT (1X)"}},
      {{"100 PRINT A;USING \"#\""}, {"100   WRITE (6,15) A", "15    FORMAT (1X,F16.6)"}},
  });
}

TEST(PrintTest, LprintWritesToUnitSevenAndClsEjectsAPage) {
  expectTranslations({
      {{"100 LPRINT \"A\";X"}, {"100   WRITE (7,15) X", "15    FORMAT (1X,1HA,F16.6)"}},
      {{"100 LPRINT"}, {"100   WRITE (7,15)", "15    FORMAT (1X)"}},
      {{"100 CLS"}, {"100   WRITE (6,15)", "15    FORMAT (1H1)"}},
      // The rest of a CLS statement is ignored.
      {{"100 CLS 2"}, {"100   WRITE (6,15)", "15    FORMAT (1H1)"}},
      // After an LPRINT, PRINT and CLS are on unit 6 again.
      {{"100 LPRINT X", "110 CLS", "120 PRINT Y"},
       {"100   WRITE (7,15) X", "15    FORMAT (1X,F16.6)", "110   WRITE (6,25)",
        "25    FORMAT (1H1)", "120   WRITE (6,35) Y", "35    FORMAT (1X,F16.6)"}},
      // The worked example: PRINT, then an unnumbered CLS split off the same line.
      {{"100 PRINT \"X=\";X", "    CLS"},
       {"100   WRITE (6,15) X", "15    FORMAT (1X,2HX=,F16.6)", "      WRITE (6,25)",
        "25    FORMAT (1H1)"}},
  });
}

TEST(PrintTest, EveryStatementTakesAFreshFormatLabelSkippingLineNumbers) {
  TranslatedProgram program =
      translateProgram({"10 PRINT", "25 PRINT A", "35 CLS", "45 LPRINT B", "75 PRINT C"});
  EXPECT_EQ(joined(program.fortran), joined({
                                         "10    WRITE (6,15)",
                                         "15    FORMAT (1X)",
                                         "25    WRITE (6,55) A",
                                         "55    FORMAT (1X,F16.6)",
                                         "35    WRITE (6,65)",
                                         "65    FORMAT (1H1)",
                                         "45    WRITE (7,85) B",
                                         "85    FORMAT (1X,F16.6)",
                                         "75    WRITE (6,95) C",
                                         "95    FORMAT (1X,F16.6)",
                                     }));
  EXPECT_EQ(program.catalogue.formatLabel.number, 105);
  EXPECT_EQ(program.catalogue.formatLabel.text, "105");

  // A line 15 moves the first FORMAT label to 25.
  EXPECT_EQ(joined(translateLines({"15 PRINT"})),
            joined({"15    WRITE (6,25)", "25    FORMAT (1X)"}));
}

TEST(PrintTest, UnnumberedLinesAndLongLabelsKeepTheirColumns) {
  expectTranslations({
      {{"100 A=1", "    PRINT X"},
       {"100   A=1", "      WRITE (6,15) X", "15    FORMAT (1X,F16.6)"}},
      // A label of six digits fills the whole field; the FORMAT label renews from 15.
      {{"123456 PRINT X"}, {"123456WRITE (6,15) X", "15    FORMAT (1X,F16.6)"}},
  });
}

// BASIC closes a quoted text at the end of the line: such a text runs to the end of the
// statement and nothing follows it.
TEST(PrintTest, AnUnclosedQuoteRunsToTheEndOfTheStatement) {
  expectTranslations({
      {{"10 PRINT \"ABC"}, {"10    WRITE (6,15)", "15    FORMAT (1X,3HABC)"}},
      {{"10 PRINT \""}, {"10    WRITE (6,15)", "15    FORMAT (1X,0H)"}},
      {{"10 PRINT A;\"X"}, {"10    WRITE (6,15) A", "15    FORMAT (1X,F16.6,1HX)"}},
      // Separators in it are its own characters.
      {{"10 LPRINT \"AB;C,D"}, {"10    WRITE (7,15)", "15    FORMAT (1X,6HAB;C,D)"}},
      {{"10 PRINT \"A\";\"B"}, {"10    WRITE (6,15)", "15    FORMAT (1X,1HA,1HB)"}},
      // The last quote of a line that holds an odd number of them.
      {{"230 PRINT K\"PLUS 3 EQUALS\"F\". THIS DIVIDED BY 5 EQUALS\"G;\""},
       {"230   WRITE (6,15) K\"PLUS 3 EQUALS\"F\". THIS DIVIDED BY 5 EQUALS\"G",
        "15    FORMAT (1X,I10,0H)"}},
      // In an IF clause, where the clause ends with the line.
      {{"50 IF A THEN PRINT \"X: Y"},
       {"50    IF (.NOT.(A)) GO TO 20", "      WRITE (6,15)", "20    CONTINUE",
        "15    FORMAT (1X,4HX: Y)"}},
  });
}

}  // namespace
}  // namespace transbas::testing
