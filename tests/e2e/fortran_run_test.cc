// The programs of examples/ that use only PRINT, INPUT, IF, GOSUB, ON, FOR and NEXT with
// numeric variables and real constants are translated by the real program, the FORTRAN file
// is compiled with gfortran and run, and what it prints is compared line by line with what
// the FORMAT statements make of the BASIC program's output. Skipped when gfortran is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/basic_text.h"
#include "process.h"

namespace transbas::e2e {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::stringstream directories(path);
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    fs::path candidate = fs::path(directory.empty() ? "." : directory) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string quotedPath(const fs::path& path) {
  return "'" + path.string() + "'";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) out.push_back(line);
  return out;
}

// The FORTRAN file a whole run of the program makes of examples/<name>, in `dir`.
std::string translateExample(const TempDir& dir, const std::string& name) {
  fs::copy_file(examplePath(name), dir / name);
  PipedRun run = runPiped({dir.path(), {}}, name + "\n\n\n\n");
  EXPECT_TRUE(run.ending.exited && run.ending.exitStatus == 0)
      << name << ": " << describe(run.ending) << "\n"
      << run.err;
  const fs::path fortran = dir / (upperCase(fs::path(name).stem().string()) + ".FOR");
  EXPECT_TRUE(fs::exists(fortran)) << name << ": no FORTRAN file";
  return fs::exists(fortran) ? readFile(fortran) : std::string();
}

// What F16.6 and I10 make of a value, and a line that FORMAT (1X,...) starts with a blank.
std::string f16(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%16.6f", value);
  return text;
}
std::string i10(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%10ld", value);
  return text;
}
std::string record(const std::string& fields) {
  return " " + fields;
}

class FortranRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfortran_ = findOnPath("gfortran");
    if (!gfortran_) GTEST_SKIP() << "gfortran not found";
  }

  // Compiles the FORTRAN text; false, with the compiler's messages reported, when it fails.
  bool compile(const std::string& name, const std::string& fortran) {
    const fs::path& dir = directory_.path();
    writeFile(dir / "prog.f", fortran);
    std::string command = quotedPath(*gfortran_) +
                          " -std=legacy -ffixed-form -ffixed-line-length-none -o " +
                          quotedPath(dir / "prog") + " " + quotedPath(dir / "prog.f") + " > " +
                          quotedPath(dir / "compile.log") + " 2>&1";
    if (std::system(command.c_str()) == 0) return true;
    ADD_FAILURE() << name << " does not compile:\n"
                  << readFile(dir / "compile.log") << "\nFORTRAN:\n"
                  << fortran;
    return false;
  }

  // Runs the compiled program with `input` on its standard input; its output lines.
  std::vector<std::string> run(const std::string& input) {
    const fs::path& dir = directory_.path();
    writeFile(dir / "input.txt", input);
    std::string command = quotedPath(dir / "prog") + " < " + quotedPath(dir / "input.txt") + " > " +
                          quotedPath(dir / "output.txt") + " 2> " + quotedPath(dir / "errors.txt");
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(dir / "errors.txt");
    return lines(readFile(dir / "output.txt"));
  }

  std::optional<fs::path> gfortran_;
  TempDir directory_;
};

TEST_F(FortranRunTest, LoopsSubroutinesAndComputedBranches) {
  std::string fortran = translateExample(directory_, "loops.bas");
  if (!compile("loops.bas", fortran)) return;
  std::vector<std::string> expected = {
      record("SQUARES"),
      record(i10(1) + f16(1)),
      record(i10(2) + f16(4)),
      record(i10(3) + f16(9)),
      // STEP -2.0
      record("DOWN" + i10(6)),
      record("DOWN" + i10(4)),
      record("DOWN" + i10(2)),
      // Nested loops, the inner NEXT on an unnumbered line.
      record("PAIR" + i10(1) + i10(1)),
      record("PAIR" + i10(1) + i10(2)),
      record("PAIR" + i10(2) + i10(1)),
      record("PAIR" + i10(2) + i10(2)),
      // ON X GOTO and ON X GOSUB 500,600,500 for X = 1, 2, 3.
      record("GOTO ONE"),
      record("SUB 500"),
      record("GOTO TWO"),
      record("SUB 600  DONE"),
      record("GOTO THREE"),
      record("SUB 500"),
      // GOSUB 600
      record("SUB 600  DONE"),
  };
  EXPECT_EQ(run(""), expected) << fortran;
}

TEST_F(FortranRunTest, IfInAllSixShapes) {
  std::string fortran = translateExample(directory_, "branches.bas");
  if (!compile("branches.bas", fortran)) return;
  std::vector<std::string> expected = {
      // X = 1
      record("BELOW TWO" + f16(1)),
      record("AT MOST 2.5" + f16(1)),
      record("NOT TWO" + f16(1)),
      record("FIRST" + f16(11)),
      record("Z" + f16(1)),
      // X = 2
      record("NOT ONE" + f16(2)),
      record("AT MOST 2.5" + f16(2)),
      record("TWO OR MORE" + f16(2)),
      record("AFTER SHAPE FIVE"),
      record("LATER" + f16(112)),
      record("Z" + f16(2)),
      // X = 3
      record("NOT ONE" + f16(3)),
      record("NOT TWO" + f16(3)),
      record("TWO OR MORE" + f16(3)),
      record("AFTER SHAPE FIVE"),
      record("LATER" + f16(222)),
      record("Z" + f16(2)),
  };
  EXPECT_EQ(run(""), expected) << fortran;
}

TEST_F(FortranRunTest, InputWithAndWithoutPrompts) {
  std::string fortran = translateExample(directory_, "sums.bas");
  if (!compile("sums.bas", fortran)) return;
  // F16.6 reads fields of 16 columns; a number with a decimal point needs no padding when it
  // is alone in its record.
  char pair[64];
  std::snprintf(pair, sizeof pair, "%16s%16s\n", "5.0", "3.0");
  std::vector<std::string> expected = {
      record("HOW MANY"),
      record("NUMBER"),
      record("NUMBER"),
      record("NUMBER"),
      record("SUM" + f16(8)),
      record("SMALL"),
      record("PRODUCT" + f16(15)),
      // The prompt in the THEN clause is shown only when the condition holds.
      record("AGAIN"),
      record("GOT" + f16(7)),
  };
  EXPECT_EQ(run("3.0\n1.5\n2.5\n4.0\n" + std::string(pair) + "7.0\n"), expected) << fortran;

  std::snprintf(pair, sizeof pair, "%16s%16s\n", "2.0", "3.0");
  expected = {
      record("HOW MANY"), record("NUMBER"),           record("NUMBER"),  record("SUM" + f16(11)),
      record("LARGE"),    record("PRODUCT" + f16(6)), record("NO MORE"),
  };
  EXPECT_EQ(run("2.0\n5.5\n5.5\n" + std::string(pair)), expected) << fortran;
}

}  // namespace
}  // namespace transbas::e2e
