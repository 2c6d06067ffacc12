#include "translate/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/basic_text.h"
#include "translate/statements/statement_fixture.h"

namespace transbas {
namespace {

// The loop table in short: "FOR" for an open FOR, else the kind and the label.
std::string loops(const Catalogue& catalogue) {
  std::string text;
  for (const LoopEntry& entry : catalogue.loopTable) {
    if (!text.empty()) text += ", ";
    text += entry.kind == LoopEntry::Kind::kFor ? "FOR" : "NEXT";
    if (entry.label) text += " " + numberText(*entry.label);
  }
  return text;
}

NumberTable tableOf(const std::vector<float>& values) {
  NumberTable table;
  for (float value : values) append(table, values.size(), ErrorKind::kLabelTableFull, value);
  return table;
}

TEST(AllocateLabelTest, StepsOfTenPastEveryLabelInUse) {
  struct Case {
    std::vector<float> inUse;
    float candidate;
    float label;
  } cases[] = {
      {{10, 20, 30}, 15, 15}, {{10, 15, 20}, 15, 25}, {{15, 25, 35}, 15, 45},
      {{10, 20, 30}, 10, 40}, {{}, 10, 10},
  };
  for (const auto& c : cases) {
    Catalogue catalogue;
    catalogue.lineCatalogue = tableOf(c.inUse);
    Label label = allocateLabel(catalogue, c.candidate);
    EXPECT_EQ(label.number, c.label) << c.candidate;
    EXPECT_EQ(label.text, numberText(c.label));
    EXPECT_EQ(catalogue.lineCatalogue.entries.back(), c.label);  // never handed out twice
    EXPECT_TRUE(catalogue.lineCatalogue.contains(c.label));
  }
}

// Numbers of every kind a program gives (steps of ten, fractions, negatives, neighbours
// that differ in their last bit), through the table's growth: each is held once, and a number
// never added is not held.
TEST(NumberSetTest, HoldsWhatWasAddedOnceThroughGrowth) {
  NumberSet set;
  EXPECT_FALSE(set.contains(10));
  std::vector<float> added;
  for (int i = 1; i <= 40'000; ++i) added.push_back(static_cast<float>(i) * 10);
  for (int i = 1; i <= 300; ++i) {
    added.push_back(static_cast<float>(i) + 0.5f);
    added.push_back(-static_cast<float>(i) * 7);
    added.push_back(std::nextafter(static_cast<float>(i) * 1000, 0.0f));
  }
  for (float value : added) {
    set.insert(value);
    set.insert(value);  // a second time: no second entry
  }
  EXPECT_EQ(set.size(), added.size());
  for (float value : added) EXPECT_TRUE(set.contains(value)) << value;
  for (float never : {5.0f, 15.0f, 0.25f, -3.0f, 400'005.0f, 1.0e30f}) {
    EXPECT_FALSE(set.contains(never)) << never;
  }
  // 0 and -0 are one number, as they compare.
  set.insert(-0.0f);
  EXPECT_TRUE(set.contains(0.0f));
  set.insert(0.0f);
  EXPECT_EQ(set.size(), added.size() + 1);
}

// The tables hold what a large program needs, and no more.
TEST(AllocateLabelTest, FullCatalogueIsAnError) {
  Catalogue catalogue;
  for (int i = 0; i < 99'999; ++i) {
    allocateLabel(catalogue, static_cast<float>(i + 1) * 10);
  }
  EXPECT_EQ(catalogue.lineCatalogue.size(), 99'999u);
  try {
    allocateLabel(catalogue, 15);
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind, ErrorKind::kLabelTableFull);
    EXPECT_EQ(formatReport(error), "Too many labels: the label table holds 99999");
  }
  EXPECT_EQ(catalogue.lineCatalogue.size(), 99'999u);
  EXPECT_FALSE(catalogue.lineCatalogue.contains(15));
}

// Far beyond what the tables of the original machine held (999 labels, 99 GOSUB targets,
// 99 loop entries): 120 blocks of a loop around a GOSUB and seven PRINTs, 120 subroutines.
TEST(AllocateLabelTest, ALargeProgramTranslates) {
  testing::Lines program;
  for (int block = 0; block < 120; ++block) {
    const int first = 10 + 100 * block;
    program.push_back(std::to_string(first) + " FOR I=1 TO 2");
    program.push_back(std::to_string(first + 10) + " GOSUB " + std::to_string(100'000 + block));
    for (int k = 2; k <= 8; ++k) program.push_back(std::to_string(first + 10 * k) + " PRINT I");
    program.push_back(std::to_string(first + 90) + " NEXT I");
  }
  for (int block = 0; block < 120; ++block) {
    program.push_back(std::to_string(100'000 + block) + " RETURN");
  }
  testing::TranslatedProgram translated = testing::translateProgram(program);
  const Catalogue& catalogue = translated.catalogue;
  // 1,320 line numbers, 841 FORMAT labels (one for each PRINT and the one left waiting) and
  // the first jump label.
  EXPECT_EQ(catalogue.lineCatalogue.size(), 1'320u + 841 + 1);
  EXPECT_EQ(catalogue.subroutineTable.size(), 120u);
  EXPECT_EQ(catalogue.loopTable.size(), 240u);
  EXPECT_EQ(catalogue.loopCursor, 241u);
  const auto count = [&](std::string_view text) {
    return std::count_if(translated.fortran.begin(), translated.fortran.end(),
                         [&](const std::string& line) { return line.find(text) != line.npos; });
  };
  EXPECT_EQ(count("SUBROUTINE S"), 120);
  EXPECT_EQ(count("FORMAT (1X,I10)"), 840);
  // The last loop ends on its own NEXT's line.
  EXPECT_EQ(count("DO 12000 K12000=KFIRST,KLAST"), 1);
  EXPECT_EQ(catalogue.formatLabel.text, "8415");
}

TEST(CatalogueLineTest, MarksAndTables) {
  struct Case {
    const char* line;
    const char* marks;
    std::vector<float> subroutines;
    const char* loops;
  } cases[] = {
      {"100 ON K GOSUB 500,600,500", ":::.", {500, 600}, ""},
      {"100 IF A=1 THEN GOSUB 300: PRINT X", ":.", {300}, ""},  // the list ends at the colon
      {"100 ON K GOSUB 100, 200", "::.", {100, 200}, ""},
      {"100 GOSUB 10: GOSUB 20", "::.", {10, 20}, ""},
      {"100 PRINT \"GOSUB\"", ":.", {}, ""},  // reads as 0: not a target
      // Where the word stands: at the front, at the end, beside other B's.
      {"GOSUB 40", ":", {40}, ""},
      {"    GOSUB 40", ":", {40}, ""},
      {"100 GOSUB", ":.", {}, ""},
      {"100 B=BB: GOSUBB 7,8: GOSUB 9", ":::.", {7, 8, 9}, ""},
      {"100 GOSU B 7", ".", {}, ""},
      {"100 FOR I=1 TO 9", ".(", {}, "FOR"},
      {"100 NEXT I", ".)", {}, "NEXT 100"},
      // A FOR or NEXT is a keyword before a blank, as the dispatch takes it.
      {"100 FORMULA=1", ".", {}, ""},
      {"100 FORJ=1TON", ".", {}, ""},
      {"100 NEXTI", ".", {}, ""},
      {"100 NEXT I,J", ".))", {}, "NEXT 100, NEXT 0"},
      {"100  FOR I=1 TO 9", ".(", {}, "FOR"},        // from its first non-blank
      {"100 IF X THEN NEXT I", ".)", {}, "NEXT 0"},  // in a clause: as on an unnumbered line
      {"100 for i=1 to 9", ".", {}, ""},
      {"-5 A=1", "", {}, ""},  // not above 0: not catalogued
  };
  for (const auto& c : cases) {
    Catalogue catalogue;
    EXPECT_EQ(catalogueLine(catalogue, c.line), c.marks) << c.line;
    EXPECT_EQ(catalogue.subroutineTable.entries, c.subroutines) << c.line;
    EXPECT_EQ(loops(catalogue), c.loops) << c.line;
  }
}

TEST(CatalogueLineTest, UnnumberedLinesUseTheLastKeywordPosition) {
  Catalogue catalogue;
  EXPECT_EQ(catalogue.keywordPosition, 1);
  EXPECT_EQ(catalogueLine(catalogue, "100 A=1"), ".");
  EXPECT_EQ(catalogue.keywordPosition, 5);
  EXPECT_EQ(catalogueLine(catalogue, "    FOR J=1 TO 3"), "(");
  EXPECT_EQ(catalogueLine(catalogue, "    NEXT J"), ")");
  EXPECT_EQ(loops(catalogue), "FOR, NEXT 0");
  EXPECT_EQ(catalogue.lineCatalogue.entries, std::vector<float>{100});
  // A line too short to give FORTRAN changes nothing.
  EXPECT_EQ(catalogueLine(catalogue, "5"), "");
  EXPECT_EQ(catalogue.keywordPosition, 5);
  EXPECT_EQ(catalogue.lineCatalogue.entries, std::vector<float>{100});
}

TEST(CatalogueLineTest, FullTablesAreErrors) {
  Catalogue catalogue;
  std::string targets = "1 ON K GOSUB ";
  for (int i = 1; i <= 10'000; ++i) targets += std::to_string(i) + ",";
  try {
    catalogueLine(catalogue, targets);
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(formatReport(error), "Too many GOSUB targets: the subroutine table holds 9999");
  }
  EXPECT_EQ(catalogue.subroutineTable.size(), 9'999u);
  catalogue.keywordPosition = 5;
  for (int i = 0; i < 9'999; ++i) catalogueLine(catalogue, "    FOR I=1 TO 2");
  try {
    catalogueLine(catalogue, "    FOR I=1 TO 2");
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(formatReport(error), "Too many FOR and NEXT statements: the loop table holds 9999");
  }
  EXPECT_EQ(catalogue.loopTable.size(), 9'999u);
}

struct Passes {
  Catalogue catalogue;
  std::string screen;
};

// Both passes over the lines of `file` (CR LF line ends), their marks in `screen` and the
// start of the nesting marks shown as "|".
Passes runPasses(const std::string& file) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < file.size();) {
    std::size_t end = file.find("\r\n", at);
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  Passes passes;
  CatalogueProgress progress;
  progress.marks = [&](std::string_view marks) { passes.screen += marks; };
  progress.nestingStarts = [&] { passes.screen += "|"; };
  passes.catalogue = catalogueProgram(linesOf(lines), progress);
  return passes;
}

TEST(CataloguePassTest, FirstLabelsAndProgressRow) {
  Passes passes = runPasses("10 A=1\r\n20 B=2\r\n30 C=3\r\n");
  EXPECT_EQ(passes.screen, "...");
  EXPECT_EQ(passes.catalogue.formatLabel.text, "15");
  EXPECT_EQ(passes.catalogue.jumpLabel.text, "40");
  EXPECT_EQ(runPasses("10 A=1\r\n15 B=2\r\n").catalogue.formatLabel.text, "25");
}

// A line of GOSUB lists without colons shows a mark per item of every list up to the end of
// the line, far more marks than bytes: they come in pieces, never held all at once.
TEST(CatalogueLineTest, ManyMarksComeInBoundedPieces) {
  std::string line = "10 PRINT \"";
  for (int i = 0; i < 600; ++i) line += "GOSUB ,";
  Catalogue catalogue;
  std::size_t marks = 0, largest = 0, pieces = 0;
  catalogueLine(catalogue, line, [&](std::string_view piece) {
    marks += piece.size();
    largest = std::max(largest, piece.size());
    ++pieces;
  });
  // Each list runs to the end of the line: its commas and one more item, then the ".".
  EXPECT_EQ(marks, 600u * 601 / 2 + 600 + 1);
  EXPECT_GT(pieces, 1u);
  EXPECT_LE(largest, 64u * 1024);
}

// A limit met past the last line, where no line is to blame, says which step met it.
TEST(CataloguePassTest, LabelLimitAfterTheLastLineSaysWhere) {
  const struct {
    std::string file;
    std::string report;
  } rows[] = {
      {"",
       "Too many labels: the label table holds 99999 (met while choosing the first FORMAT and "
       "jump labels, after the last line)"},
      {"99997 FOR I=1 TO 2\r\n      NEXT I\r\n",
       "Too many labels: the label table holds 99999 (met while giving the FOR and NEXT loops "
       "their labels, after the last line)"},
  };
  for (const auto& row : rows) {
    std::string file;
    int numbered = row.file.empty() ? 99'998 : 99'996;
    for (int i = 1; i <= numbered; ++i) file += std::to_string(i) + " A=1\r\n";
    try {
      runPasses(file + row.file);
      ADD_FAILURE() << "no error for " << row.report;
    } catch (const RunError& error) {
      EXPECT_EQ(formatReport(error), row.report);
    }
  }
}

TEST(NestingPassTest, PairsLoopsInnermostFirst) {
  struct Case {
    const char* file;
    const char* loops;
    const char* screen;
  } cases[] = {
      {"10 FOR I=1 TO 2\r\n20 FOR J=1 TO 2\r\n30 NEXT J\r\n40 NEXT I\r\n",
       "FOR 40, FOR 30, NEXT 30, NEXT 40", ".(.(.).)|.."},
      // Unnumbered NEXTs get fresh jump labels after the first one (20, as 10 is taken):
      // 30, then 50, as 40 is a line number.
      {"10 FOR I=1 TO 2\r\n   FOR J=1 TO 2\r\n   NEXT J\r\n   NEXT I\r\n40 END\r\n",
       "FOR 50, FOR 30, NEXT 30, NEXT 50", ".(()).|.."},
      // A NEXT with no FOR before it stays unpaired; a FOR never closed gets a fresh label.
      {"10 NEXT I\r\n20 FOR I=1 TO 2\r\n", "NEXT 10, FOR 40", ".).(|."},
      // Only a FOR is ever open: the NEXT of line -1 closes the FOR before it.
      {"10 FOR I=1 TO 2\r\n-1 NEXT I\r\n", "FOR 1, NEXT 1", ".()|."},
  };
  for (const auto& c : cases) {
    Passes passes = runPasses(c.file);
    EXPECT_EQ(loops(passes.catalogue), c.loops) << c.file;
    EXPECT_EQ(passes.screen, c.screen) << c.file;
    EXPECT_EQ(passes.catalogue.loopCursor, 1u);
  }
}

TEST(LoopLabelTest, TakenInOrderAndFreshBeyondTheTable) {
  Catalogue catalogue;
  catalogue.loopTable = {{LoopEntry::Kind::kFor, 40}, {LoopEntry::Kind::kNext, 40}};
  catalogue.lineCatalogue = tableOf({10, 40});
  catalogue.jumpLabel = {10, "10"};
  EXPECT_EQ(takeLoopLabel(catalogue), "40");
  EXPECT_EQ(takeLoopLabel(catalogue), "40");
  EXPECT_EQ(takeLoopLabel(catalogue), "20");  // the catalogue saw fewer loops
  EXPECT_EQ(catalogue.loopCursor, 4u);
}

}  // namespace
}  // namespace transbas
