// Rows of the failure table about what the program is given: odd source bytes, huge lines,
// files that cannot be read or written, a missing printer, answers that end or are refused.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failure_checks.h"

namespace transbas::failures {
namespace {

namespace fs = std::filesystem;

struct SourceCase {
  const char* what;
  std::string source;
  std::string structured;  // the whole ".SBA" file expected
};

// Sources are taken as they come: no byte is refused, and the line rules of the file reader
// decide where lines end.
const std::vector<SourceCase> kSourceCases = {
    {"NUL bytes", std::string("10 PRINT \"A\0B\"\n20 END\n", 22),
     std::string("10 PRINT \"A\0B\"\r\n20 END\r\n", 24)},
    {"8-bit bytes", "10 REM \xE9t\xE9 \xB3\xFF\n", crlf({"10 REM \xE9t\xE9 \xB3\xFF", "   END"})},
    {"CR LF line ends", "10 A=1: B=2\r\n20 END\r\n", crlf({"10 A=1", "   B=2", "20 END"})},
    {"no final line end", "10 A=1\n20 END", crlf({"10 A=1", "20 END"})},
    {"Ctrl-Z after the last line",
     "10 A=1\n20 END\n\x1a"
     "30 GARBAGE: X\n",
     crlf({"10 A=1", "20 END"})},
    {"Ctrl-Z inside a line", "10 A=1\n20 END\x1a: JUNK\n30 X=1\n", crlf({"10 A=1", "20 END"})},
    {"empty file", "", crlf({"END"})},
};

TEST(SourceBytesTest, EverySourceTranslates) {
  for (const auto& row : kSourceCases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    writeFile(dir / "prog.bas", row.source);
    PipedRun run = runPiped({dir.path()}, answers("prog.bas"));
    expectEnding(run, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.ends_with("FILE CLOSED\nDONE\n")) << run.out;
    EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), row.structured);
    EXPECT_TRUE(fileOrMissing(dir / "PROG.FOR").ends_with("\r\n      END\r\n"));
  }
}

TEST(SourceBytesTest, LineOfOneMegabyteStaysWhole) {
  const std::string text(1 << 20, 'X');
  struct {
    std::string line;
    std::string fortran;  // its FORTRAN lines, whole
  } rows[] = {
      {"10 REM " + text, crlf({"C     " + text, "10    CONTINUE"})},
      {"10 PRINT \"" + text + "\"",
       crlf({"10    WRITE (6,15)",
             "15    FORMAT (1X," + std::to_string(text.size()) + "H" + text + ")"})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line.substr(0, 12));
    TempDir dir;
    writeFile(dir / "prog.bas", row.line + "\n20 END\n");
    PipedRun run = runPiped({dir.path()}, answers("prog.bas"));
    expectEnding(run, 0);
    EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), crlf({row.line, "20 END"}));
    EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), row.fortran + crlf({"20    STOP", "      END"}));
    // The listing cuts the line to its 40 columns, the bar and 38 columns.
    EXPECT_TRUE(contains(run.out, "\n" + row.line.substr(0, 40) + "\xE2\x94\x82"))
        << row.line.substr(0, 40);
  }
}

// Each row sets up the directory, answers the questions and names what the error trap reports
// and what the run leaves on disk.
struct FileCase {
  const char* what;
  void (*setUp)(const fs::path& dir);
  std::string input;
  std::string report;      // the line on standard error after "transbas: "
  std::string structured;  // the ".SBA" file left, or "<missing>"
  std::string fortran;     // the ".FOR" file left, or "<missing>"; a link stays a link
};

void writeProgram(const fs::path& dir) {
  writeFile(dir / "prog.bas", kProgram);
}

const std::vector<FileCase> kFileCases = {
    {"source file missing", writeProgram, answers("nofile.bas"), "File not found: \"NOFILE.BAS\"",
     "<missing>", "<missing>"},
    {"source is a directory", [](const fs::path& dir) { fs::create_directory(dir / "prog.bas"); },
     answers("prog.bas"), "Is a directory, not a file: \"PROG.BAS\"", "<missing>", "<missing>"},
    {"destination directory missing", writeProgram, answers("prog.bas", "nodir/"),
     "Path not found: \"NODIR/PROG.SBA\"", "<missing>", "<missing>"},
    {"output directory missing", writeProgram, answers("prog.bas", "", "", "nodir/"),
     "Path not found: \"nodir/PROG.FOR\"", kStructured, "<missing>"},
    {"a directory in the place of the structured file",
     [](const fs::path& dir) {
       writeProgram(dir);
       fs::create_directory(dir / "PROG.SBA");
     },
     answers("prog.bas"), "Is a directory, not a file: \"PROG.SBA\"", "<directory>", "<missing>"},
    {"a directory in the place of the FORTRAN file",
     [](const fs::path& dir) {
       writeProgram(dir);
       fs::create_directory(dir / "PROG.FOR");
     },
     answers("prog.bas"), "Is a directory, not a file: \"PROG.FOR\"", kStructured, "<directory>"},
    {"structured file on a full disk",
     [](const fs::path& dir) {
       writeProgram(dir);
       fs::create_symlink("/dev/full", dir / "PROG.SBA");
     },
     answers("prog.bas"), "Disk full: \"PROG.SBA\"", "</dev/full>", "<missing>"},
    // A name the system refuses is a write fault, not a read fault, with the system's words.
    {"FORTRAN file a link to itself",
     [](const fs::path& dir) {
       writeProgram(dir);
       fs::create_symlink("PROG.FOR", dir / "PROG.FOR");
     },
     answers("prog.bas"), "Write fault: \"PROG.FOR\" (Too many levels of symbolic links)",
     kStructured, "<PROG.FOR>"},
    {"destination directory name too long", writeProgram,
     answers("prog.bas", std::string(256, 'd') + "/"),
     "Name too long: \"" + std::string(200, 'D') + "\"...", "<missing>", "<missing>"},
    {"FORTRAN file on a full disk",
     [](const fs::path& dir) {
       writeProgram(dir);
       fs::create_symlink("/dev/full", dir / "PROG.FOR");
     },
     answers("prog.bas"), "Disk full: \"PROG.FOR\"", kStructured, "</dev/full>"},
    // The source would be replaced by the file made from it.
    {"structured file is the source",
     [](const fs::path& dir) { writeFile(dir / "PROG.SBA", kProgram); }, answers("prog.sba"),
     "Output file would replace a file this run reads: \"PROG.SBA\"", kProgram, "<missing>"},
    {"FORTRAN file is the source",
     [](const fs::path& dir) { writeFile(dir / "PROG.FOR", kProgram); }, answers("prog.for"),
     "Output file would replace a file this run reads: \"PROG.FOR\"", kStructured, kProgram},
};

TEST(FileFailureTest, ReportsAndLeavesOnDisk) {
  for (const auto& row : kFileCases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    row.setUp(dir.path());
    PipedRun run = runPiped({dir.path()}, row.input);
    expectErrorTrap(run, row.report);
    EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), row.structured);
    EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), row.fortran);
  }
}

TEST(PrinterFailureTest, MissingPrinterEndsTheRunBeforeTranslating) {
  TempDir dir;
  writeProgram(dir.path());
  const std::string printer = (dir / "missing" / "lp").string();
  PipedRun run =
      runPiped({dir.path(), {"TRANSBAS_PRINTER=" + printer}}, answers("prog.bas", "", "y"));
  expectEnding(run, 2);
  EXPECT_EQ(run.err,
            "transbas: Device unavailable: \"" + printer + "\" (No such file or directory)\n");
  // The printer is set up outside the stages' error trap: the report comes alone.
  EXPECT_FALSE(contains(run.out, "ERROR DETECTED")) << run.out;
  EXPECT_TRUE(run.out.ends_with("(y,N=default) ? y\n\n")) << run.out;
  EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), kStructured);
  EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), "<missing>");
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(PrinterFailureTest, DefaultDeviceIsNeverCreated) {
  if (fs::exists("/dev/lp0")) GTEST_SKIP() << "this machine has a printer at /dev/lp0";
  TempDir dir;
  writeProgram(dir.path());
  PipedRun run = runPiped({dir.path()}, answers("prog.bas", "", "Y"));
  expectEnding(run, 2);
  EXPECT_TRUE(run.err.starts_with("transbas: Device unavailable: \"/dev/lp0\"")) << run.err;
  EXPECT_FALSE(fs::exists("/dev/lp0"));
}

TEST(PrinterFailureTest, NamedPrinterFileIsCreated) {
  TempDir dir;
  writeProgram(dir.path());
  PipedRun run = runPiped({dir.path(), {"TRANSBAS_PRINTER=" + (dir / "listing.prn").string()}},
                          answers("prog.bas", "", "y"));
  expectEnding(run, 0);
  std::string printed = fileOrMissing(dir / "listing.prn");
  EXPECT_TRUE(
      printed.starts_with("\x0f\x1bM\x1b"
                          "0\r\nBASIC: PROG.SBA"))
      << printed;
  EXPECT_TRUE(printed.ends_with("\x1b@ \r\n")) << printed;
  EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), kFortran);
}

// The end of the input is an empty answer: the first question then quits, the others take
// their defaults.
TEST(AnswerTest, EndOfInputAtEveryQuestion) {
  const struct {
    std::string input;
    int status;
    std::string lastEcho;  // the last question, shown with the empty answer
  } rows[] = {
      {"", 0, "else quit ? \n"},
      {"prog.bas", 0, "for DIRectory) ? \n"},
      {"prog.bas\n", 0, "for DIRectory) ? \n"},
      {"prog.bas\n\n", 0, "(y,N=default) ? \n"},
      {"prog.bas\n\n\n", 0, "else N for no output file ? \n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("input \"" + row.input + "\"");
    TempDir dir;
    writeProgram(dir.path());
    PipedRun run = runPiped({dir.path()}, row.input);
    expectEnding(run, row.status);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(contains(run.out, row.lastEcho)) << run.out;
    if (row.input.empty()) {
      EXPECT_EQ(run.out,
                "Source filespec [d:\\path\\]filename.ext (use masks * or ? for "
                "DIRectory),\nelse quit ? \n");
      EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), "<missing>");
    } else {
      EXPECT_TRUE(run.out.ends_with("DONE\n")) << run.out;
      EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), kStructured);
      EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), kFortran);
    }
  }
}

TEST(AnswerTest, CommaAnswerIsAskedAgainAtEveryQuestion) {
  const std::string rows[] = {
      "a,b\nprog.bas\n\n\n\n",
      "prog.bas\nout,/\n\n\n\n",
      "prog.bas\n\ny,n\n\n\n",
      "prog.bas\n\n\n,\n\n",
  };
  for (const auto& input : rows) {
    SCOPED_TRACE("input \"" + input + "\"");
    TempDir dir;
    writeProgram(dir.path());
    PipedRun run = runPiped({dir.path()}, input);
    expectEnding(run, 0);
    std::size_t comma = input.find(',');
    std::string typed = input.substr(input.rfind('\n', comma) + 1);
    typed = typed.substr(0, typed.find('\n'));
    EXPECT_TRUE(contains(run.out, "? " + typed + "\n?Redo from start\n")) << run.out;
    EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), kStructured);
    EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), kFortran);
  }
}

}  // namespace
}  // namespace transbas::failures
