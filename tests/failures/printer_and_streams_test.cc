// Rows of the failure table about where the output goes: a printer that is a file the run
// reads or makes, a printer that fails at its reset, closed or full standard streams, and
// names that hold terminal commands.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failure_checks.h"
#include "harness/terminal_session.h"

namespace transbas::failures {
namespace {

namespace fs = std::filesystem;

const std::string kPrinterSetUp =
    "\x0f\x1bM\x1b"
    "0\r\n";

// The printer named as each file of the run, also through a link: it is refused before
// anything is written to it.
TEST(PrinterGuardTest, PrinterIsNeverAFileOfTheRun) {
  const struct {
    const char* what;
    std::string printer;  // TRANSBAS_PRINTER, in the run's directory
    void (*setUp)(const fs::path& dir);
    std::string report;   // after "transbas: "
    bool trapped;         // inside a stage's error trap
    std::string fortran;  // the ".FOR" file left
  } rows[] = {
      {"the source", "prog.bas", [](const fs::path&) {},
       "Printer would write into a file this run reads or writes: \"PROG.BAS\"", false,
       "<missing>"},
      {"a hard link to the source", "listing.prn",
       [](const fs::path& dir) { fs::create_hard_link(dir / "prog.bas", dir / "listing.prn"); },
       "Printer would write into a file this run reads or writes: \"PROG.BAS\"", false,
       "<missing>"},
      {"the structured file", "PROG.SBA", [](const fs::path&) {},
       "Printer would write into a file this run reads or writes: \"PROG.SBA\"", false,
       "<missing>"},
      {"a symbolic link to the structured file", "listing.prn",
       [](const fs::path& dir) { fs::create_symlink("PROG.SBA", dir / "listing.prn"); },
       "Printer would write into a file this run reads or writes: \"PROG.SBA\"", false,
       "<missing>"},
      {"an old FORTRAN file", "PROG.FOR",
       [](const fs::path& dir) { writeFile(dir / "PROG.FOR", "OLD\r\n"); },
       "Printer would write into a file this run reads or writes: \"PROG.FOR\"", true, "OLD\r\n"},
      // The printer file is made first, empty, where the FORTRAN file was to be.
      {"the FORTRAN file to be made", "PROG.FOR", [](const fs::path&) {},
       "Printer would write into a file this run reads or writes: \"PROG.FOR\"", true, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    writeFile(dir / "prog.bas", kProgram);
    row.setUp(dir.path());
    PipedRun run = runPiped({dir.path(), {"TRANSBAS_PRINTER=" + (dir / row.printer).string()}},
                            answers("prog.bas", "", "y"));
    if (row.trapped) {
      expectErrorTrap(run, row.report);
    } else {
      // The printer is set up between the stages: the report comes alone.
      expectEnding(run, 2);
      EXPECT_EQ(run.err, "transbas: " + row.report + "\n");
      EXPECT_TRUE(run.out.ends_with("(y,N=default) ? y\n\n")) << run.out;
    }
    EXPECT_EQ(fileOrMissing(dir / "prog.bas"), kProgram);
    EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), kStructured);
    EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), row.fortran);
  }
}

// A printer that fails only when it is reset at the end: the fault is reported in place of
// DONE.
TEST(PrinterFaultTest, FaultAtTheResetIsNotDone) {
  TempDir dir;
  writeFile(dir / "prog.bas", kProgram);
  PipedRun run =
      runPiped({dir.path(), {"TRANSBAS_PRINTER=/dev/full"}}, answers("prog.bas", "", "y"));
  expectEnding(run, 2);
  EXPECT_EQ(run.err, "transbas: Device fault: \"/dev/full\" (No space left on device)\n");
  EXPECT_TRUE(run.out.ends_with("\n\nFILE CLOSED\n")) << run.out;
  EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), kFortran);
}

// A closed standard stream is taken by /dev/null at the start, so that no file opened later
// (the printer) takes its place.
TEST(StandardStreamTest, ClosedStreamsStayApartFromTheFiles) {
  const struct {
    int fd;
    int status;
  } rows[] = {{STDIN_FILENO, 0}, {STDOUT_FILENO, 0}, {STDERR_FILENO, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE("descriptor " + std::to_string(row.fd));
    TempDir dir;
    writeFile(dir / "prog.bas", kProgram);
    harness::ChildOptions options{dir.path(),
                                  {"TRANSBAS_PRINTER=" + (dir / "listing.prn").string()}};
    options.streams.push_back({row.fd, ""});
    PipedRun run = runPiped(options, answers("prog.bas", "", "y"));
    expectEnding(run, row.status);
    if (row.fd == STDIN_FILENO) {
      // No answer: the run quits at the first question.
      EXPECT_TRUE(run.out.ends_with("else quit ? \n")) << run.out;
      EXPECT_EQ(fileOrMissing(dir / "listing.prn"), "<missing>");
      continue;
    }
    std::string printed = fileOrMissing(dir / "listing.prn");
    EXPECT_TRUE(printed.starts_with(kPrinterSetUp + "BASIC: PROG.SBA")) << printed;
    EXPECT_FALSE(contains(printed, "OUTPUT TO PATH")) << printed;
    EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), kFortran);
  }
}

// A listing that cannot be written is reported once the files are complete; a closed pipe
// only stops it.
TEST(StandardStreamTest, FullScreenOutputIsReported) {
  TempDir dir;
  writeFile(dir / "prog.bas", kProgram);
  harness::ChildOptions options{dir.path()};
  options.streams.push_back({STDOUT_FILENO, "/dev/full"});
  PipedRun run = runPiped(options, answers("prog.bas"));
  expectEnding(run, 2);
  EXPECT_EQ(run.err, "transbas: Write fault: \"standard output\" (No space left on device)\n");
  EXPECT_EQ(fileOrMissing(dir / "PROG.SBA"), kStructured);
  EXPECT_EQ(fileOrMissing(dir / "PROG.FOR"), kFortran);
}

// Names are shown with their control characters escaped, wherever they appear: the mask
// listing, the echoed answer, the processing line and the report.
TEST(HostileNameTest, ControlCharactersAreShownEscaped) {
  const std::string evil = "evil\x1b]0;pwned\x07\x1b[2J.bas";
  const std::string shown = "evil\\x1B]0;pwned\\x07\\x1B[2J.bas";
  TempDir dir;
  writeFile(dir / evil, kProgram);
  PipedRun run = runPiped({dir.path()}, "*.bas\n" + evil + "\n\n\n\n");
  expectEnding(run, 0);
  EXPECT_EQ(run.out.find_first_of("\x1b\x07"), std::string::npos) << run.out;
  EXPECT_TRUE(contains(run.out, "\n" + shown + " ")) << "the mask listing: " << run.out;
  EXPECT_TRUE(contains(run.out, "else quit ? " + shown + "\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "\"EVIL\\x1B]0;PWNED\\x07\\x1B[2J.BAS\"  to  ")) << run.out;

  PipedRun missing = runPiped({dir.path()}, answers("x\x1b[2J.bas"));
  expectErrorTrap(missing, "File not found: \"X\\x1B[2J.BAS\"");
  EXPECT_EQ(missing.out.find('\x1b'), std::string::npos) << missing.out;
}

// At a terminal, Tab lists the names that fit what was typed: escaped too.
TEST(HostileNameTest, CompletionListShowsNamesEscaped) {
  TempDir dir;
  writeFile(dir / "evil\x1b]0;pwned\x07.bas", kProgram);
  writeFile(dir / "evil2.bas", kProgram);
  harness::TerminalSession terminal({dir.path(), {"TERM=xterm"}});
  ASSERT_TRUE(terminal.waitFor("else quit ? ", harness::Seconds(20)));
  terminal.type("evil\t");
  EXPECT_TRUE(terminal.waitFor("evil\\x1B]0;pwned\\x07.bas", harness::Seconds(20)))
      << terminal.screen();
  EXPECT_EQ(terminal.screen().find("\x1b]0;pwned"), std::string::npos);
  terminal.type("\x03");
  terminal.waitForEnd(harness::Seconds(20));
}

}  // namespace
}  // namespace transbas::failures
