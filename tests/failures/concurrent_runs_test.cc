// Two runs at once making files of the same name in the same directory: the second is refused
// before it empties anything, and the first ends with DONE over files that hold its own program
// only.
#include <string>

#include "failure_checks.h"

namespace transbas::failures {
namespace {

// More than a pipe holds on the screen in each stage, so that the first run is held in the
// stage under test while the second one starts.
std::string longProgram() {
  std::string source = "10 REM LONG PROGRAM\n";
  for (int i = 0; i < 20000; ++i) source += "   X=1\n";
  return source;
}

TEST(ConcurrentRunTest, SecondRunIsRefusedAndTheFirstEndsDone) {
  const struct {
    const char* stage;
    std::string firstAnswers;
    std::string underWay;       // what the first run shows once the file it meets is made
    std::string secondAnswers;  // the other program, whose files meet the first run's
    std::string report;
    std::string secondStructured;  // the second run's own ".SBA"
  } rows[] = {
      {"stage 1", answers("long.bas"), "10 REM LONG PROGRAM\n   X=1\n", answers("sub/long.bas"),
       "Output file is being made by another run: \"LONG.SBA\"", "sub/LONG.SBA"},
      {"stage 2", answers("long.bas"), "\xE2\x94\x82      X=1\n", answers("sub/long.bas", "sub/"),
       "Output file is being made by another run: \"LONG.FOR\"", "sub/LONG.SBA"},
  };
  TempDir reference;
  writeFile(reference / "long.bas", longProgram());
  expectEnding(runPiped({reference.path()}, answers("long.bas")), 0);
  const std::string structured = readFile(reference / "LONG.SBA");
  const std::string fortran = readFile(reference / "LONG.FOR");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stage);
    TempDir dir;
    writeFile(dir / "long.bas", longProgram());
    std::filesystem::create_directory(dir / "sub");
    writeFile(dir / "sub" / "long.bas", kProgram);
    PipedSession first({dir.path()});
    first.write(row.firstAnswers);
    ASSERT_TRUE(first.waitFor(row.underWay));
    PipedRun second = runPiped({dir.path()}, row.secondAnswers);
    expectErrorTrap(second, row.report);
    if (std::string(row.stage) == "stage 2") {
      EXPECT_EQ(fileOrMissing(dir / row.secondStructured), kStructured);
    }
    PipedRun run{first.finish(), first.out(), first.err()};
    expectEnding(run, 0);
    EXPECT_TRUE(run.out.ends_with("FILE CLOSED\nDONE\n"));
    EXPECT_EQ(fileOrMissing(dir / "LONG.SBA"), structured);
    EXPECT_EQ(fileOrMissing(dir / "LONG.FOR"), fortran);
  }
}

// A device at the output name, such as a link to /dev/null, is no file of one run: both
// runs write to it.
TEST(ConcurrentRunTest, DeviceAtTheOutputNameIsShared) {
  TempDir dir;
  writeFile(dir / "long.bas", longProgram());
  std::filesystem::create_directory(dir / "sub");
  writeFile(dir / "sub" / "long.bas", kProgram);
  std::filesystem::create_symlink("/dev/null", dir / "LONG.FOR");
  PipedSession first({dir.path()});
  first.write(answers("long.bas"));
  ASSERT_TRUE(first.waitFor("\xE2\x94\x82      X=1\n"));
  PipedRun second = runPiped({dir.path()}, answers("sub/long.bas", "sub/"));
  expectEnding(second, 0);
  PipedRun run{first.finish(), first.out(), first.err()};
  expectEnding(run, 0);
  EXPECT_EQ(fileOrMissing(dir / "LONG.FOR"), "</dev/null>");
}

// Once a run has ended, its files are free: the next run of the same program replaces them.
TEST(ConcurrentRunTest, RunsOneAfterTheOtherReplaceTheFiles) {
  TempDir dir;
  writeFile(dir / "prog.bas", "10 PRINT \"OLD\"\n20 END\n");
  expectEnding(runPiped({dir.path()}, answers("prog.bas")), 0);
  writeFile(dir / "prog.bas", kProgram);
  expectEnding(runPiped({dir.path()}, answers("prog.bas")), 0);
  EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), kStructured);
  EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), kFortran);
}

}  // namespace
}  // namespace transbas::failures
