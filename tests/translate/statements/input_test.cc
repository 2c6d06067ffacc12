#include "translate/statements/input.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "translate/statements/statement_fixture.h"

namespace transbas::testing {
namespace {

TEST(InputTest, APromptGetsItsOwnWriteAndFormatBeforeTheRead) {
  expectTranslations({
      // The worked example: the read label is 15, the prompt label 25.
      {{"100 INPUT \"NAME\";N$"},
       {"100   WRITE (6,25)", "25    FORMAT (1X,4HNAME)", "      READ (5,15) N$",
        "15    FORMAT (A16)"}},
      // A "," after the prompt is taken like a ";".
      {{"100 INPUT \"X\",X"},
       {"100   WRITE (6,25)", "25    FORMAT (1X,1HX)", "      READ (5,15) X",
        "15    FORMAT (F16.6)"}},
      {{"100 INPUT \"\";X"},
       {"100   WRITE (6,25)", "25    FORMAT (1X,0H)", "      READ (5,15) X",
        "15    FORMAT (F16.6)"}},
      {{"100 INPUT \"A; B\";I,J"},
       {"100   WRITE (6,25)", "25    FORMAT (1X,4HA; B)", "      READ (5,15) I,J",
        "15    FORMAT (I10,I10)"}},
      // A prompt and nothing after it: a READ without a list and a format that stays whole.
      {{"100 INPUT \"READY\""},
       {"100   WRITE (6,25)", "25    FORMAT (1X,5HREADY)", "      READ (5,15)", "15    FORMAT ()"}},
      // The character after the closing quote goes with the prompt, whatever it is.
      {{"100 INPUT \"A\"X"},
       {"100   WRITE (6,25)", "25    FORMAT (1X,1HA)", "      READ (5,15)", "15    FORMAT ()"}},
      // A quote anywhere makes the list begin with a prompt, up to the next quote.
      {{"100 INPUT A$,\"X\""},
       {"100   WRITE (6,25)", "25    FORMAT (1X,2H$,)", "      READ (5,15) \"",
        "15    FORMAT (F16.6)"}},
      // An unnumbered INPUT has blank label fields on the prompt and the READ.
      {{"100 A=1", "    INPUT \"A\";X"},
       {"100   A=1", "      WRITE (6,25)", "25    FORMAT (1X,1HA)", "      READ (5,15) X",
        "15    FORMAT (F16.6)"}},
  });
}

TEST(InputTest, WithoutAPromptTheLabelStaysOnTheRead) {
  expectTranslations({
      {{"100 INPUT N$"}, {"100   READ (5,15) N$", "15    FORMAT (A16)"}},
      {{"100 INPUT A,B,C"}, {"100   READ (5,15) A,B,C", "15    FORMAT (F16.6,F16.6,F16.6)"}},
      {{"100 INPUT I,X"}, {"100   READ (5,15) I,X", "15    FORMAT (I10,F16.6)"}},
      // A blank after a comma stays in front of the next variable, which is then F16.6.
      {{"100 INPUT I, J"}, {"100   READ (5,15) I, J", "15    FORMAT (I10,F16.6)"}},
      {{"100 INPUT A$,B$"}, {"100   READ (5,15) A$,B$", "15    FORMAT (A16,A16)"}},
      {{"100 INPUT NAME$,ZONE$"}, {"100   READ (5,15) NAME$,ZONE$", "15    FORMAT (I10,F16.6)"}},
      // A subscript comma separates variables: two descriptors.
      {{"100 INPUT A(1,2)"}, {"100   READ (5,15) A(1,2)", "15    FORMAT (F16.6,F16.6)"}},
      // Only "," separates: a ";" is part of a variable.
      {{"100 INPUT A;B"}, {"100   READ (5,15) A;B", "15    FORMAT (F16.6)"}},
      // INPUT # is not recognised: the channel is the first variable.
      {{"100 INPUT #1,X"}, {"100   READ (5,15) #1,X", "15    FORMAT (F16.6,F16.6)"}},
      // Nothing after the keyword: the no-prompt case with an empty READ and FORMAT ().
      {{"100 INPUT"}, {"100   READ (5,15)", "15    FORMAT ()"}},
      {{"100 INPUT "}, {"100   READ (5,15)", "15    FORMAT ()"}},
      {{"100 A=1", "    INPUT X"}, {"100   A=1", "      READ (5,15) X", "15    FORMAT (F16.6)"}},
  });
}

TEST(InputTest, EveryInputTakesTwoFormatLabels) {
  // Without a prompt the second label is recorded but named by no line.
  TranslatedProgram program = translateProgram({"10 INPUT X", "20 INPUT \"Y\";Y", "30 PRINT Z"});
  EXPECT_EQ(joined(program.fortran), joined({
                                         "10    READ (5,15) X",
                                         "15    FORMAT (F16.6)",
                                         "20    WRITE (6,45)",
                                         "45    FORMAT (1X,1HY)",
                                         "      READ (5,35) Y",
                                         "35    FORMAT (F16.6)",
                                         "30    WRITE (6,55) Z",
                                         "55    FORMAT (1X,F16.6)",
                                     }));
  EXPECT_TRUE(program.catalogue.lineCatalogue.contains(25));
  EXPECT_EQ(program.catalogue.formatLabel.text, "65");
}

TEST(InputTest, TheFormatLabelsSkipLineNumbers) {
  expectTranslations({
      {{"25 INPUT \"A\";A", "35 INPUT B"},
       {"25    WRITE (6,45)", "45    FORMAT (1X,1HA)", "      READ (5,15) A",
        "15    FORMAT (F16.6)", "35    READ (5,55) B", "55    FORMAT (F16.6)"}},
  });
}

// An unclosed prompt runs to the end of the statement, as BASIC closes it at the line end:
// what looks like variables after it belongs to it.
TEST(InputTest, AnUnclosedPromptRunsToTheEndOfTheStatement) {
  expectTranslations({
      {{"10 INPUT \"ABC;X"},
       {"10    WRITE (6,25)", "25    FORMAT (1X,5HABC;X)", "      READ (5,15)", "15    FORMAT ()"}},
      {{"10 INPUT \""},
       {"10    WRITE (6,25)", "25    FORMAT (1X,0H)", "      READ (5,15)", "15    FORMAT ()"}},
      {{"10 A=1", "   INPUT \"N,M"},
       {"10    A=1", "      WRITE (6,25)", "25    FORMAT (1X,3HN,M)", "      READ (5,15)",
        "15    FORMAT ()"}},
  });
}

}  // namespace
}  // namespace transbas::testing
