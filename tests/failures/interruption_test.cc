// The signals that end a run and Esc in the middle of each stage. The program is given a long
// source and its output is read only up to a chosen point, so it is held on its full output
// pipe in the stage under test when the signal or the Esc byte arrives.
#include <csignal>
#include <string>
#include <vector>

#include "failure_checks.h"

namespace transbas::failures {
namespace {

constexpr int kStatements = 60000;
const std::string kFirstLine = "10 REM LONG PROGRAM";
const std::string kStatement = "   X=1";  // under the first line's statement
// Its row of the listing: the BASIC line in 40 columns, the bar, the FORTRAN line.
const std::string kStatementRow = kStatement + std::string(34, ' ') + "\xE2\x94\x82      X=1";
// And on the printer: 80 columns, a blank, the FORTRAN line.
const std::string kPrinterRow = kStatement + std::string(75, ' ') + "      X=1\r\n";

// A program whose stages both write far more than a pipe holds.
std::string longProgram() {
  std::string source = kFirstLine + "\n";
  for (int i = 0; i < kStatements; ++i) source += kStatement + "\n";
  return source;
}

std::vector<std::string> fileLines(const std::string& bytes) {
  EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "the file ends inside a line";
  return harness::crlfLines(bytes);
}

std::size_t countLines(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\n" + line + "\n"); at != std::string::npos;
       at = text.find("\n" + line + "\n", at + line.size() + 1)) {
    ++count;
  }
  return count;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Where a stage is caught: the answers, and the output that shows the stage is under way.
struct Stage {
  const char* name;
  std::string answers;
  std::string underWay;
};

// Only the answers of stage 1: an Esc byte is taken only once the answers before it are read.
const Stage kStage1{"stage 1", "long.bas\n\n", kFirstLine + "\n" + kStatement + "\n"};
// With the hardcopy, so that the printer is open too.
const Stage kStage2{"stage 2", answers("long.bas", "", "y"), kStatementRow + "\n"};

struct Caught {
  PipedRun run;
  std::string structured;
  std::string fortran;
  std::string printed;
};

// Runs the long program, and once the stage shows it is under way sends `signal` (or, when
// it is 0, the Esc byte).
Caught interrupt(const Stage& stage, int signal) {
  TempDir dir;
  writeFile(dir / "long.bas", longProgram());
  PipedSession session({dir.path(), {"TRANSBAS_PRINTER=" + (dir / "listing.prn").string()}});
  session.write(stage.answers);
  EXPECT_TRUE(session.waitFor(stage.underWay)) << session.out().substr(0, 2000);
  if (signal != 0) {
    session.sendSignal(signal);
  } else {
    session.write("\x1b");
  }
  Caught caught;
  caught.run.ending = session.finish();
  caught.run.out = session.out();
  caught.run.err = session.err();
  caught.structured = fileOrMissing(dir / "LONG.SBA");
  caught.fortran = fileOrMissing(dir / "LONG.FOR");
  caught.printed = fileOrMissing(dir / "listing.prn");
  return caught;
}

// Every structured line shown on the screen is in the file, whole, and nothing else.
void expectStructuredPrefix(const Caught& caught) {
  std::vector<std::string> lines = fileLines(caught.structured);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), kFirstLine);
  std::size_t shown = countLines(caught.run.out, kStatement);
  EXPECT_EQ(lines.size(), 1 + shown);
  EXPECT_LT(shown, static_cast<std::size_t>(kStatements)) << "the signal came too late";
  for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(lines[i], kStatement) << "line " << i;
}

// The FORTRAN lines of the groups shown on the screen, whole; the group shown last may not
// have reached the file when the run stopped at its poll.
std::size_t expectFortranPrefix(const Caught& caught) {
  std::vector<std::string> lines = fileLines(caught.fortran);
  std::size_t shown = countLines(caught.run.out, kStatementRow);
  std::size_t statements = 0;
  for (std::size_t i = 2; i < lines.size() && lines[i] == "      X=1"; ++i) ++statements;
  EXPECT_GE(lines.size(), 2u);
  if (lines.size() >= 2) {
    EXPECT_EQ(lines[0], "C     LONG PROGRAM");
    EXPECT_EQ(lines[1], "10    CONTINUE");
  }
  EXPECT_TRUE(statements == shown || statements + 1 == shown)
      << statements << " statements in the file, " << shown << " on the screen";
  EXPECT_LT(shown, static_cast<std::size_t>(kStatements)) << "the interruption came too late";
  return 2 + statements;
}

// The signals that end a run: Ctrl-C, kill, a hang-up and Ctrl-\.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

TEST(SignalTest, EndsEachStageWithFilesWholeAndClosed) {
  for (int signal : kEndingSignals) {
    for (const Stage* stage : {&kStage1, &kStage2}) {
      SCOPED_TRACE(std::string(stage->name) + ", signal " + std::to_string(signal));
      Caught caught = interrupt(*stage, signal);
      expectEnding(caught.run, 128 + signal);
      EXPECT_EQ(caught.run.err, "");
      std::string stageOutput = caught.run.out.substr(caught.run.out.find(stage->underWay));
      EXPECT_FALSE(contains(stageOutput, "FILE CLOSED")) << "no end sequence runs";
      if (stage == &kStage1) {
        expectStructuredPrefix(caught);
        EXPECT_FALSE(contains(caught.run.out, "Translating to FORTRAN"));
        EXPECT_EQ(caught.fortran, "<missing>");
      } else {
        EXPECT_EQ(fileLines(caught.structured).size(), 1u + kStatements + 1);
        EXPECT_EQ(expectFortranPrefix(caught), fileLines(caught.fortran).size())
            << "the file holds only whole groups";
        // Every row shown was printed, whole.
        EXPECT_TRUE(caught.printed.ends_with("\r\n"));
        EXPECT_EQ(countOf(caught.printed, kPrinterRow), countLines(caught.run.out, kStatementRow));
      }
    }
  }
}

// A signal while the program waits for an answer ends the wait at once.
TEST(SignalTest, EndsTheWaitAtAQuestion) {
  for (int signal : kEndingSignals) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    TempDir dir;
    writeFile(dir / "prog.bas", "10 A=1\n");
    PipedSession session({dir.path(), {"TRANSBAS_PRINTER=" + (dir / "listing.prn").string()}});
    session.write("prog.bas\n");
    ASSERT_TRUE(session.waitFor("for DIRectory) ? "));
    session.sendSignal(signal);
    EXPECT_TRUE(session.waitForOutputEnd()) << "the program still waits for its input";
    PipedRun run{session.finish(), session.out(), session.err()};
    expectEnding(run, 128 + signal);
    EXPECT_TRUE(run.out.ends_with("for DIRectory) ? \n")) << run.out;
    EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), "<missing>");
  }
}

TEST(EscTest, MidStage1KeepsTheLinesAndAddsEnd) {
  Caught caught = interrupt(kStage1, 0);
  expectEnding(caught.run, 1);
  // The END line lines up under the statements of the last numbered line.
  EXPECT_TRUE(caught.run.out.ends_with("\n   END\n\n\nFILE CLOSED\n\n*** PROGRAM ABORTED ***\n"))
      << caught.run.out.substr(caught.run.out.size() - 200);
  std::string structured = caught.structured;
  ASSERT_TRUE(structured.ends_with("\r\n   END\r\n"));
  caught.structured = structured.substr(0, structured.size() - 8);
  expectStructuredPrefix(caught);
  EXPECT_EQ(caught.fortran, "<missing>");
}

TEST(EscTest, MidStage2KeepsTheGroupsAndAddsEnd) {
  Caught caught = interrupt(kStage2, 0);
  expectEnding(caught.run, 1);
  EXPECT_TRUE(caught.run.out.ends_with("FILE CLOSED\n\n*** PROGRAM ABORTED ***\n"));
  std::vector<std::string> lines = fileLines(caught.fortran);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "      END");
  EXPECT_EQ(expectFortranPrefix(caught) + 1, lines.size());
  EXPECT_TRUE(caught.printed.ends_with(" \r\n*** PROGRAM ABORTED ***\r\n\x1b@ \r\n"));
}

// An Esc typed before the first poll of a stage: stage 1 stops at its first line, stage 2
// in its catalogue pass, before the FORTRAN file exists.
TEST(EscTest, AtTheFirstPollOfEachStage) {
  const struct {
    const char* what;
    std::string input;
    std::string structured;
    std::string ending;  // the end of the screen
  } rows[] = {
      {"stage 1", "prog.bas\n\n\x1b", crlf({"   END"}),
       "FILE OPEN\n   END\n\n\nFILE CLOSED\n\n*** PROGRAM ABORTED ***\n"},
      {"stage 2", "prog.bas\n\n\n\n\x1b", crlf({"10 A=1", "20 END"}),
       "Cataloging line numbers\n" + std::string(40, ' ') +
           "\xE2\x94\x82      END\n\n\nFILE CLOSED\n\n*** PROGRAM ABORTED ***\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    writeFile(dir / "prog.bas", "10 A=1\n20 END\n");
    PipedRun run = runPiped({dir.path()}, row.input);
    expectEnding(run, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.ends_with(row.ending)) << run.out;
    EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), row.structured);
    EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), "<missing>");
  }
}

}  // namespace
}  // namespace transbas::failures
