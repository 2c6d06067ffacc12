// Rows of the failure table at a terminal: a hang-up or Ctrl-\ in the middle of a stage leaves
// the terminal in its own mode, and Ctrl-Z stops the run with the terminal given back, which
// the run takes again when it is continued. The program runs as a job on a pseudo-terminal,
// so that it really stops.
#include <csignal>
#include <string>

#include "failure_checks.h"
#include "harness/terminal_session.h"

namespace transbas::failures {
namespace {

using harness::Seconds;
using harness::TerminalSession;

constexpr Seconds kWait{20};

// More than a terminal holds unread: the stage still runs, held on its output, while the test
// looks at the terminal.
std::string longProgram() {
  std::string source = "10 REM LONG PROGRAM\n";
  for (int i = 0; i < 20000; ++i) source += "   X=1\n";
  return source;
}

// Answers the first two questions and waits until stage 1 polls the keyboard in key mode.
::testing::AssertionResult startStage1(TerminalSession& terminal) {
  if (!terminal.waitFor("else quit ? ", kWait)) return ::testing::AssertionFailure() << "source";
  terminal.type("long.bas\r");
  if (!terminal.waitFor("for DIRectory) ? ", kWait)) {
    return ::testing::AssertionFailure() << "destination";
  }
  terminal.type("\r");
  if (!terminal.waitFor("FILE OPEN", kWait)) return ::testing::AssertionFailure() << "stage 1";
  if (!terminal.waitForLocalFlag(ICANON, false, kWait)) {
    return ::testing::AssertionFailure() << "the keyboard is not in key mode";
  }
  return ::testing::AssertionSuccess();
}

bool ownMode(const termios& mode) {
  return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
}

TEST(TerminalSignalTest, HangUpAndQuitRestoreTheTerminal) {
  for (int signal : {SIGHUP, SIGQUIT}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    TempDir dir;
    writeFile(dir / "long.bas", longProgram());
    TerminalSession terminal({dir.path()});
    ASSERT_TRUE(startStage1(terminal));
    terminal.sendSignal(signal);
    harness::Ending ending = terminal.waitForEnd(kWait);
    EXPECT_TRUE(ending.exited && ending.exitStatus == 128 + signal) << describe(ending);
    EXPECT_TRUE(ownMode(terminal.mode()));
    EXPECT_EQ(terminal.errors(), "");
    std::string structured = fileOrMissing(dir / "LONG.SBA");
    EXPECT_TRUE(structured.starts_with("10 REM LONG PROGRAM\r\n"));
    EXPECT_TRUE(structured.ends_with("   X=1\r\n")) << "the file ends inside a line";
  }
}

TEST(TerminalSignalTest, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  TempDir dir;
  writeFile(dir / "long.bas", longProgram());
  TerminalSession terminal({dir.path()});
  ASSERT_TRUE(startStage1(terminal));
  terminal.sendSignal(SIGTSTP);
  ASSERT_TRUE(terminal.waitForJobState(true, kWait)) << "the program did not stop";
  EXPECT_TRUE(ownMode(terminal.mode())) << "stopped with the terminal in key mode";
  // A shell puts its own mode on the terminal while the job is stopped; it is the terminal's
  // own mode again here.
  terminal.setMode(terminal.mode());
  terminal.sendSignal(SIGCONT);
  ASSERT_TRUE(terminal.waitForJobState(false, kWait));
  EXPECT_TRUE(terminal.waitForLocalFlag(ICANON, false, kWait)) << "key mode not taken again";
  // Esc alone, without Enter, still stops the stage.
  terminal.type("\x1b");
  EXPECT_TRUE(terminal.waitFor("*** PROGRAM ABORTED ***", kWait)) << terminal.screen();
  harness::Ending ending = terminal.waitForEnd(kWait);
  EXPECT_TRUE(ending.exited && ending.exitStatus == 1) << describe(ending);
  EXPECT_TRUE(ownMode(terminal.mode()));
  EXPECT_TRUE(fileOrMissing(dir / "LONG.SBA").ends_with("   X=1\r\n   END\r\n"));
}

// At a question the line editor has the terminal in a mode of its own; after a stop the answer
// is still edited in it.
TEST(TerminalSignalTest, StopAtAQuestionKeepsTheLineEditing) {
  TempDir dir;
  writeFile(dir / "prog.bas", "10 A=1\n");
  TerminalSession terminal({dir.path(), {"TERM=xterm"}});
  ASSERT_TRUE(terminal.waitFor("else quit ? ", kWait));
  ASSERT_TRUE(terminal.waitForLocalFlag(ECHO, false, kWait)) << "no line editing";
  const termios editing = terminal.mode();
  terminal.type("pro");
  ASSERT_TRUE(terminal.waitFor("pro", kWait));
  terminal.sendSignal(SIGTSTP);
  ASSERT_TRUE(terminal.waitForJobState(true, kWait)) << "the program did not stop";
  EXPECT_TRUE(ownMode(terminal.mode()));
  terminal.sendSignal(SIGCONT);
  ASSERT_TRUE(terminal.waitForJobState(false, kWait));
  EXPECT_TRUE(terminal.waitForLocalFlag(ECHO, false, kWait)) << "the editor's mode not taken again";
  EXPECT_EQ(terminal.mode().c_lflag, editing.c_lflag);
  // The rest of the answer joins what was typed before the stop.
  terminal.type("g.bas\r");
  ASSERT_TRUE(terminal.waitFor("for DIRectory) ? ", kWait)) << terminal.screen();
  terminal.type("\r");
  EXPECT_TRUE(terminal.waitFor("\"PROG.BAS\"  to  \"PROG.SBA\"", kWait)) << terminal.screen();
  terminal.sendSignal(SIGTERM);
  terminal.waitForEnd(kWait);
}

}  // namespace
}  // namespace transbas::failures
