// Every program of the shared corpus through the real program with piped answers. Each run
// must end in one of the program's three ways, each with its own last words on the screen:
// "DONE" (0), the multiple-IF refusal (1) or the error trap (2). A crash, a hang, another
// status or a sanitizer report fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "process.h"

namespace transbas::e2e {
namespace {

namespace fs = std::filesystem;

constexpr Seconds kTimeout{60};

enum class Way { kDone, kRefused, kErrorTrap, kFailed };

bool endsWith(const std::string& text, const std::string& end) {
  return text.ends_with(end);
}

// How the run ended, or kFailed with the reason in `why`.
Way classify(const PipedRun& run, const fs::path& directory, std::string& why) {
  if (hasSanitizerReport(run.err)) {
    why = "sanitizer report";
    return Way::kFailed;
  }
  if (!run.ending.exited) {
    why = describe(run.ending);
    return Way::kFailed;
  }
  switch (run.ending.exitStatus) {
    case 0:
      if (!endsWith(run.out, "\nFILE CLOSED\nDONE\n") ||
          run.out.find("Converting BASIC to FORTRAN...") == std::string::npos) {
        why = "exit status 0 without stage 2's DONE";
        return Way::kFailed;
      }
      for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().extension() == ".FOR" &&
            !endsWith(readFile(entry.path()), "\r\n      END\r\n") &&
            readFile(entry.path()) != "      END\r\n") {
          why = "the FORTRAN file does not end with the final END line";
          return Way::kFailed;
        }
      }
      return Way::kDone;
    case 1:
      if (run.out.find("contains multiple IF commands;  it cannot be processed.") ==
              std::string::npos ||
          !endsWith(run.out, "\nFILE CLOSED\n\n*** PROGRAM ABORTED ***\n")) {
        why = "exit status 1 without the multiple-IF refusal";
        return Way::kFailed;
      }
      return Way::kRefused;
    case 2:
      if (!endsWith(run.out, "\n***** ERROR DETECTED *****\nFILE CLOSED\n") ||
          !run.err.starts_with("transbas: ") ||
          std::count(run.err.begin(), run.err.end(), '\n') != 1 || !endsWith(run.err, "\n")) {
        why = "exit status 2 without the error trap and its one-line report";
        return Way::kFailed;
      }
      return Way::kErrorTrap;
    default:
      why = describe(run.ending);
      return Way::kFailed;
  }
}

std::string lastLines(const std::string& text, std::size_t count) {
  std::size_t start = text.size();
  for (std::size_t found = 0; found <= count && start > 0; ++found) {
    std::size_t lineEnd = text.rfind('\n', start - 1);
    if (lineEnd == std::string::npos) return text;
    start = lineEnd;
  }
  return text.substr(start == text.size() ? start : start + 1);
}

TEST(Corpus, EveryProgramEndsInOneOfTheThreeWays) {
  if (corpusDirectory().empty() || !fs::is_directory(corpusDirectory())) {
    GTEST_SKIP() << "no corpus beside the checkout";
  }
  std::vector<fs::path> programs = corpusPrograms();
  ASSERT_FALSE(programs.empty());
  int counts[4] = {};
  std::string errorTrapped;
  for (const fs::path& program : programs) {
    TempDir dir;
    const std::string name = program.filename().string();
    fs::copy_file(program, dir / name);
    PipedRun run = runPiped({dir.path(), {}}, name + "\n\n\n\n", kTimeout);
    std::string why;
    Way way = classify(run, dir.path(), why);
    ++counts[static_cast<int>(way)];
    if (way == Way::kErrorTrap)
      errorTrapped += "\n  " + name + ": " + run.err.substr(10, run.err.size() - 11);
    if (way == Way::kFailed) {
      ADD_FAILURE() << name << ": " << why << "\nthe screen ends with:\n"
                    << lastLines(run.out, 6) << "standard error:\n"
                    << run.err;
    }
  }
  std::cout << "corpus: " << programs.size() << " programs: " << counts[0] << " DONE (0), "
            << counts[1] << " multiple-IF refusal (1), " << counts[2] << " error trap (2), "
            << counts[3] << " failed" << std::endl;
  if (!errorTrapped.empty()) std::cout << "error trap:" << errorTrapped << std::endl;
  ::testing::Test::RecordProperty("done", counts[0]);
  ::testing::Test::RecordProperty("refused", counts[1]);
  ::testing::Test::RecordProperty("error_trap", counts[2]);
}

}  // namespace
}  // namespace transbas::e2e
