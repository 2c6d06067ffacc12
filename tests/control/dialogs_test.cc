#include "control/dialogs.h"

#include <gtest/gtest.h>

#include "control/run_state.h"
#include "test_support.h"

namespace transbas {
namespace {

using testing::MemoryFileSystem;
using testing::ScriptedKeyboard;
using testing::StringSink;

TEST(DialogNamesTest, BaseNameIsTheFileNameBeforeItsFirstDot) {
  struct Case {
    const char* source;
    const char* base;
  } cases[] = {
      {"TEST.BAS", "TEST"},           {"TEST", "TEST"}, {"C:\\PROGS\\TEST.BAS", "TEST"},
      {"C:\\V1.0\\TEST.BAS", "TEST"},  // a dot in a directory name does not cut the name
      {"./PROG.BAS", "PROG"},         {"A:B.C.D", "B"}, {"EXAMPLES/HELLO.BAS", "HELLO"},
  };
  for (const auto& c : cases) EXPECT_EQ(baseNameOf(c.source), c.base) << c.source;
}

TEST(DialogNamesTest, FortranNameIsThePathAnswerAndTheStructuredBase) {
  struct Case {
    const char* answer;
    const char* structured;
    const char* fortran;
  } cases[] = {
      {"", "D:\\OUT\\TEST.SBA", "TEST.FOR"},
      {"C:\\FOR\\", "D:\\OUT\\TEST.SBA", "C:\\FOR\\TEST.FOR"},
      {"C:\\FOR", "D:\\OUT\\TEST.SBA", "C:\\FORTEST.FOR"},  // used as typed
      {"out/", "EXAMPLES/HELLO.SBA", "out/HELLO.FOR"},
      {"", "A:TEST.SBA", "TEST.FOR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fortranNameFor(c.answer, c.structured), c.fortran) << c.answer << " " << c.structured;
  }
}

struct Dialog {
  explicit Dialog(std::vector<std::string> answers) : keyboard(std::move(answers)) {}
  StringSink screen;
  Console console{screen, false, false};
  ScriptedKeyboard keyboard;
  MemoryFileSystem files;
  DialogServices io{console, keyboard, files};
  RunState state;
};

TEST(DialogTest, StructuredNameFromSourceAndDestination) {
  struct Case {
    std::vector<std::string> answers;
    const char* source;
    const char* structured;
  } cases[] = {
      {{"test.bas", ""}, "TEST.BAS", "TEST.SBA"},
      {{"c:\\progs\\test.bas", "d:\\out\\"}, "C:\\PROGS\\TEST.BAS", "D:\\OUT\\TEST.SBA"},
      {{"test.bas", "A:"}, "TEST.BAS", "A:TEST.SBA"},
      {{"test.bas", "out/"}, "TEST.BAS", "OUT/TEST.SBA"},
      {{"test.bas", "D:\\OUT", ""}, "TEST.BAS", "TEST.SBA"},  // refused, asked again
      {{"test.bas", "n"}, "TEST.BAS", "none"},
  };
  for (const auto& c : cases) {
    Dialog dialog(c.answers);
    ASSERT_TRUE(sourceDialog(dialog.io, dialog.state));
    destinationDialog(dialog.io, dialog.state);
    EXPECT_EQ(dialog.state.sourceSpec, c.source);
    EXPECT_EQ(dialog.state.structuredName, c.structured) << c.answers[1];
  }
}

TEST(DialogTest, PathWithoutSeparatorIsRefused) {
  Dialog dialog({"D:\\OUT", ""});
  dialog.state.baseName = "TEST";
  destinationDialog(dialog.io, dialog.state);
  EXPECT_EQ(dialog.screen.text,
            "Destination path [d:\\path\\], N = no output file, use masks * or ?\n"
            "for DIRectory) ? D:\\OUT\n"
            "\n"
            "Path must end with a colon (:) or backslash (\\), enter again...\n"
            "Destination path [d:\\path\\], N = no output file, use masks * or ?\n"
            "for DIRectory) ? \n"
            "\n");
}

TEST(DialogTest, EmptySourceAnswerQuits) {
  Dialog dialog({""});
  EXPECT_FALSE(sourceDialog(dialog.io, dialog.state));
  EXPECT_EQ(dialog.keyboard.linesRead, 1);
}

TEST(DialogTest, MaskShowsListingAndAsksAgain) {
  Dialog dialog({"progs/*.bas", "progs/b.bas"});
  dialog.files.addDirectory("PROGS");
  dialog.files.addDirectory("PROGS/OLD.BAS");
  dialog.files.add("PROGS/A.BAS", "");
  dialog.files.add("PROGS/B.BAS", "");
  dialog.files.add("PROGS/C.TXT", "");
  ASSERT_TRUE(sourceDialog(dialog.io, dialog.state));
  EXPECT_EQ(dialog.state.sourceSpec, "PROGS/B.BAS");
  EXPECT_NE(dialog.screen.text.find(
                "A.BAS           B.BAS           [OLD.BAS]       \n     3 entries\n\n\n"),
            std::string::npos)
      << dialog.screen.text;
  EXPECT_EQ(dialog.screen.text.find("C.TXT"), std::string::npos);
}

TEST(DialogTest, MaskWithoutMatchSaysSo) {
  Dialog dialog({"*.xyz", ""});
  EXPECT_FALSE(sourceDialog(dialog.io, dialog.state));
  EXPECT_NE(dialog.screen.text.find("No file matches \"*.xyz\""), std::string::npos);
}

TEST(DialogTest, OutputPathAnswers) {
  Dialog dialog({"n", "C:\\FOR\\"});
  dialog.state.structuredName = "D:\\OUT\\TEST.SBA";
  outputPathDialog(dialog.io, dialog.state);
  EXPECT_FALSE(dialog.state.fortranWanted);
  EXPECT_EQ(dialog.state.fortranName, "none");
  outputPathDialog(dialog.io, dialog.state);
  EXPECT_TRUE(dialog.state.fortranWanted);
  EXPECT_EQ(dialog.state.fortranName, "C:\\FOR\\TEST.FOR");
}

TEST(DialogTest, OutputPathNamingADirectoryPutsTheFileIntoIt) {
  struct Case {
    const char* answer;
    const char* fortran;
  } cases[] = {
      {"fort", "fort/HELLO.FOR"},     // an existing directory
      {"FORT", "FORT/HELLO.FOR"},     // found regardless of letter case, kept as typed
      {"fortx", "fortxHELLO.FOR"},    // no such directory: used as typed
      {"a/fort", "a/fortHELLO.FOR"},  // holds a separator: used as typed
      {"fort/", "fort/HELLO.FOR"},   {"C:", "C:HELLO.FOR"},
  };
  for (const auto& c : cases) {
    Dialog dialog({c.answer});
    dialog.files.addDirectory("fort");
    dialog.files.addDirectory("a/fort");
    dialog.state.structuredName = "HELLO.SBA";
    outputPathDialog(dialog.io, dialog.state);
    EXPECT_EQ(dialog.state.fortranName, c.fortran) << c.answer;
  }
}

}  // namespace
}  // namespace transbas
