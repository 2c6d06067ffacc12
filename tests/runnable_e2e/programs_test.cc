// Small programs, one per behaviour, each with the output the reference interpreter gave for
// it (NAME.out) and, where it reads input, its answers (NAME.in). The compiled --f90 program
// must print exactly the same. A program the translator does not take yet is skipped, and the
// skip names it, as is one listed in pending.txt with what still differs; any other that
// translates but does not compile or prints something else fails.
// Run with TRANSBAS_F90_RECORD=1 to make the .out files again from the interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/files.h"
#include "reference.h"

namespace transbas::runnable_e2e {
namespace {

namespace fs = std::filesystem;

fs::path programsDirectory() {
  return TRANSBAS_F90_PROGRAMS_DIR;
}

std::vector<std::string> programNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(programsDirectory())) {
    if (entry.path().extension() == ".bas") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> answerLines(const fs::path& file) {
  std::vector<std::string> lines;
  if (!fs::exists(file)) return lines;
  std::istringstream in(harness::readFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// pending.txt: the programs whose output is known to differ still, with what differs.
std::map<std::string, std::string> pendingPrograms() {
  std::map<std::string, std::string> pending;
  std::istringstream in(harness::readFile(programsDirectory() / "pending.txt"));
  for (std::string line; std::getline(in, line);) {
    std::size_t colon = line.find(':');
    if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
    pending[line.substr(0, colon)] = line.substr(colon + 1);
  }
  return pending;
}

class FocusedProgramTest : public testing::TestWithParam<std::string> {};

// With TRANSBAS_F90_RECORD set, NAME.out is written afresh from the interpreter first.
void recordFromInterpreter(const fs::path& base) {
  harness::TempDir scratch;
  CommandRun run =
      runInterpreter(harness::readFile(base.string() + ".bas"), answerLines(base.string() + ".in"),
                     scratch.path(), {Seconds{30}, 1 << 20});
  ASSERT_FALSE(run.ending.timedOut || run.outputCut) << harness::describe(run.ending);
  harness::writeFile(base.string() + ".out", programOutputOfInterpreter(run.out));
}

TEST_P(FocusedProgramTest, PrintsWhatTheInterpreterPrinted) {
  const fs::path base = programsDirectory() / GetParam();
  if (std::getenv("TRANSBAS_F90_RECORD")) {
    ASSERT_TRUE(interpreterInstalled()) << "recording needs pcbasic";
    recordFromInterpreter(base);
  }
  const std::string want = harness::readFile(base.string() + ".out");
  if (!compilerInstalled()) GTEST_SKIP() << "needs gfortran";
  harness::TempDir work;
  std::string messages;
  fs::path fortran = translateToF90(base.string() + ".bas", work.path(), messages);
  if (fortran.empty()) {
    GTEST_SKIP() << GetParam() << ".bas is not translated by --f90 yet: " << messages;
  }
  fs::path executable = compileF90(fortran, messages);
  ASSERT_FALSE(executable.empty()) << GetParam() << ".F90 does not compile:\n" << messages;
  CommandRun run =
      runCommand({executable.string()}, programInput(answerLines(base.string() + ".in")),
                 {Seconds{10}, 1 << 20}, work.path());
  std::string got = normalLineEnds(run.out);
  auto pending = pendingPrograms();
  if (auto known = pending.find(GetParam()); known != pending.end()) {
    if (got != want || !run.ending.exited) {
      GTEST_SKIP() << GetParam() << " is pending:" << known->second << "; "
                   << harness::describe(run.ending) << "; " << firstDifference(want, got, false);
    }
    std::cout << GetParam() << " now prints what the interpreter printed: take it out of "
              << "pending.txt\n";
  }
  ASSERT_TRUE(run.ending.exited) << harness::describe(run.ending);
  EXPECT_EQ(firstDifference(want, got, false), "");
  EXPECT_EQ(want, got);
}

INSTANTIATE_TEST_SUITE_P(Programs, FocusedProgramTest, testing::ValuesIn(programNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace transbas::runnable_e2e
