// Statements that stage 2 cannot take apart: each stops the run through the error trap with
// a report that quotes the structured line, after the structured file was written whole.
#include <string>
#include <vector>

#include "failure_checks.h"

namespace transbas::failures {
namespace {

struct MalformedCase {
  const char* what;
  std::string line;  // line 20 of the program, as structured
};

const std::vector<MalformedCase> kMalformed = {
    {"IF with neither THEN nor GOTO", "20 IF X PRINT Y"},
    // The condition starts with the word AND, as in a variable named ANDY.
    {"AND at the start of the condition", "20 IF ANDY=1 THEN 10"},
    {"OR at the start of the condition", "20 IF ORDER>1 THEN 10"},
    {"FOR without =", "20 FOR I 1 TO 10"},
    {"FOR without a blank after its first value", "20 FOR I=1TO10"},
    {"ON without an expression", "20 ON GOTO 10,20"},
    {"ON GOSUB without an expression", "20 ON GOSUB 40,50"},
    {"numbered line without a blank", "20PRINT"},
};

TEST(MalformedStatementTest, ErrorTrapQuotesTheLine) {
  for (const auto& row : kMalformed) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    writeFile(dir / "bad.bas", "10 PRINT \"A\"\n" + row.line + "\n30 END\n");
    PipedRun run = runPiped({dir.path()}, answers("bad.bas"));
    expectErrorTrap(
        run, "Statement cannot be translated at line 2 of \"BAD.SBA\" (line 2 of \"BAD.BAS\"): \"" +
                 row.line + "\"");
    EXPECT_TRUE(contains(run.out, "FILE CLOSED\nDONE\n")) << "stage 1 ended normally";
    EXPECT_EQ(fileOrMissing(dir / "BAD.SBA"), crlf({"10 PRINT \"A\"", row.line, "30 END"}));
    // The groups before the failing line are kept; no END is added.
    EXPECT_EQ(fileOrMissing(dir / "BAD.FOR"),
              crlf({"10    WRITE (6,15)", "15    FORMAT (1X,1HA)"}));
  }
}

// A malformed statement inside an IF clause fails the same way, the whole line quoted.
TEST(MalformedStatementTest, InsideAnIfClause) {
  TempDir dir;
  const std::string line = "10 IF A=1 THEN PRINT \"OPEN: B=2\": ON GOTO 10";
  writeFile(dir / "bad.bas", line + "\n");
  PipedRun run = runPiped({dir.path()}, answers("bad.bas"));
  expectErrorTrap(
      run, "Statement cannot be translated at line 1 of \"BAD.SBA\" (line 1 of \"BAD.BAS\"): \"" +
               line + "\"");
  EXPECT_EQ(fileOrMissing(dir / "BAD.SBA"), crlf({line, "   END"}));
  EXPECT_EQ(fileOrMissing(dir / "BAD.FOR"), "");
}

// The report names the line of the source the structured line came from: after lines cut
// at their colons and an empty line the two counts differ.
TEST(MalformedStatementTest, ReportNamesTheSourceLine) {
  TempDir dir;
  writeFile(
      dir / "bad.bas",
      "10 PRINT \"A\": PRINT \"B\": GOTO 30\n\n20 A=1\r\n30 B=2: C=3\n40 FOR I=1TO10\n50 END\n");
  PipedRun run = runPiped({dir.path()}, answers("bad.bas"));
  expectErrorTrap(
      run,
      "Statement cannot be translated at line 8 of \"BAD.SBA\" (line 5 of \"BAD.BAS\"): "
      "\"40 FOR I=1TO10\"");
}

// A program beyond the label table stops while it is catalogued, before the FORTRAN file is
// made.
TEST(LimitTest, LabelTableFullStopsTheCatalogue) {
  TempDir dir;
  std::string source;
  for (int line = 1; line <= 100'000; ++line) source += std::to_string(line * 10) + " A=1\n";
  writeFile(dir / "big.bas", source);
  PipedRun run = runPiped({dir.path()}, answers("big.bas"));
  expectErrorTrap(run,
                  "Too many labels: the label table holds 99999 at line 100000 of \"BIG.SBA\" "
                  "(line 100000 of \"BIG.BAS\"): \"1000000 A=1\"");
  // Under the last line's statement.
  const std::string end = "        END\r\n";
  std::string structured = fileOrMissing(dir / "BIG.SBA");
  EXPECT_EQ(structured.size(), source.size() + 100'000 + end.size());
  EXPECT_TRUE(structured.ends_with("1000000 A=1\r\n" + end));
  EXPECT_EQ(fileOrMissing(dir / "BIG.FOR"), "<missing>");
}

}  // namespace
}  // namespace transbas::failures
