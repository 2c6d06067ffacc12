// What every row of the failure table checks, shared by its test files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/child.h"
#include "harness/files.h"
#include "harness/piped_session.h"

namespace transbas::failures {

using harness::describe;
using harness::hasSanitizerReport;
using harness::PipedRun;
using harness::PipedSession;
using harness::readFile;
using harness::runPiped;
using harness::TempDir;
using harness::writeFile;

// The answers of a whole run: source, destination, hardcopy, output path.
inline std::string answers(const std::string& source, const std::string& destination = "",
                           const std::string& hardcopy = "", const std::string& output = "") {
  return source + "\n" + destination + "\n" + hardcopy + "\n" + output + "\n";
}

// Lines joined with CR LF after each, as the program writes files.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// A small program, and the files a whole run makes of it.
inline const std::string kProgram = "10 PRINT \"A\"\n20 END\n";
inline const std::string kStructured = crlf({"10 PRINT \"A\"", "20 END"});
inline const std::string kFortran =
    crlf({"10    WRITE (6,15)", "15    FORMAT (1X,1HA)", "20    STOP", "      END"});

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The file's bytes, "<missing>", "<directory>", or for a link what it leads to in <>.
inline std::string fileOrMissing(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) {
    return "<" + std::filesystem::read_symlink(path).string() + ">";
  }
  if (std::filesystem::is_directory(path, error)) return "<directory>";
  if (!std::filesystem::exists(path, error)) return "<missing>";
  return readFile(path);
}

// The program exited by itself with `status` and no sanitizer report.
inline void expectEnding(const PipedRun& run, int status) {
  EXPECT_TRUE(run.ending.exited && run.ending.exitStatus == status)
      << describe(run.ending) << ", expected exit status " << status << "\nstderr: " << run.err;
  EXPECT_FALSE(hasSanitizerReport(run.err)) << run.err;
}

// The error trap: its two lines at the end of the screen and one report line.
inline void expectErrorTrap(const PipedRun& run, const std::string& report) {
  expectEnding(run, 2);
  EXPECT_TRUE(run.out.ends_with("***** ERROR DETECTED *****\nFILE CLOSED\n")) << run.out;
  EXPECT_EQ(run.err, "transbas: " + report + "\n");
}

}  // namespace transbas::failures
