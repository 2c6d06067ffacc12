// A whole program through both stages in memory, as the run flow drives them: the source cut
// into structured lines with the final END, the catalogue built from those, every line
// translated, and the final END group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/line_source.h"
#include "structure/splitter.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/listing.h"

namespace transbas {
namespace {

using Lines = std::vector<std::string>;

Lines structuredLines(const Lines& source) {
  Lines structured;
  long indent = 0;
  for (const auto& line : source) {
    indent = indentOf(line);
    auto refusal = splitLine(line, indent, [&](std::string_view s) { structured.emplace_back(s); });
    EXPECT_FALSE(refusal) << line;
  }
  if (auto end = finalEndLine(structured.empty() ? "" : structured.back(), indent)) {
    structured.push_back(*end);
  }
  return structured;
}

TEST(PipelineTest, WholeProgramInMemory) {
  const Lines source = {
      "10 REM GREETING AND A TABLE OF SQUARES",
      "20 PRINT \"HELLO\": GOSUB 100",
      "30 FOR I=1 TO 5",
      "40 PRINT I;I^2",
      "50 NEXT I",
      "60 IF I>5 THEN PRINT \"DONE\" ELSE 30",
      "70 END",
      "100 PRINT \"IN SUBROUTINE\"",
      "110 RETURN",
  };
  const Lines structured = structuredLines(source);
  EXPECT_EQ(structured[1], "20 PRINT \"HELLO\"");
  EXPECT_EQ(structured[2], "   GOSUB 100");
  EXPECT_EQ(structured.back(), "    END");

  std::string marks;
  CatalogueProgress progress;
  progress.marks = [&](std::string_view m) { marks += m; };
  progress.nestingStarts = [&] { marks += '|'; };
  Catalogue catalogue = catalogueProgram(linesOf(structured), progress);
  EXPECT_EQ(marks, "..:.(..)....|.");

  Translation translation(catalogue);
  Lines fortran;
  Lines screen;
  std::string row;
  auto take = [&](const OutputGroup& group) {
    forEachLine(group, [&](std::string_view line, bool) { fortran.emplace_back(line); });
    forEachRow(group, kScreenRows, row, [&](std::string_view r) { screen.emplace_back(r); });
  };
  translateProgram(linesOf(structured), translation, take);
  take(finalEndGroup());
  EXPECT_EQ(fortran, (Lines{
                         "C     GREETING AND A TABLE OF SQUARES",
                         "10    CONTINUE",
                         "20    WRITE (6,15)",
                         "15    FORMAT (1X,5HHELLO)",
                         "      CALL S100",
                         "30    KFIRST=IFIX(1)",
                         "      KLAST=IFIX(5)",
                         "      DO 50 K50=KFIRST,KLAST",
                         "      I=FLOAT(K50)",
                         "40    WRITE (6,25) I,I**2",
                         "25    FORMAT (1X,I10,I10)",
                         "50    CONTINUE",
                         "60    IF (.NOT.(I.GT.5)) GO TO 30",
                         "      WRITE (6,35)",
                         "35    FORMAT (1X,4HDONE)",
                         "70    STOP",
                         "      END",
                         "      SUBROUTINE S100",
                         "100   WRITE (6,45)",
                         "45    FORMAT (1X,13HIN SUBROUTINE)",
                         "110   RETURN",
                         "      STOP",
                         "      END",
                     }));
  ASSERT_EQ(screen.size(), fortran.size());
  EXPECT_EQ(screen[2], screenRow("20 PRINT \"HELLO\"", "20    WRITE (6,15)"));
  EXPECT_EQ(screen[3], screenRow("", "15    FORMAT (1X,5HHELLO)"));
}

TEST(PipelineTest, ErrorsCarryTheLineTheyHappenedOn) {
  const Lines structured = {"10 A=1", "20 FOR I", "30 B=2"};
  Catalogue catalogue = catalogueProgram(linesOf(structured));
  Translation translation(catalogue);
  int groups = 0;
  try {
    translateProgram(linesOf(structured), translation, [&](const OutputGroup&) { ++groups; });
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.lineIndex, 2);
    EXPECT_EQ(error.lineText, "20 FOR I");
  }
  EXPECT_EQ(groups, 1);
}

}  // namespace
}  // namespace transbas
