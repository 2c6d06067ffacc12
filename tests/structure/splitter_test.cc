#include "structure/splitter.h"

#include <gtest/gtest.h>

#include "base/basic_text.h"
#include "test_support.h"

namespace transbas {
namespace {

using testing::MemoryFileSystem;
using testing::ScriptedKeyboard;
using testing::StringSink;
using Lines = std::vector<std::string>;

Lines split(const std::string& line) {
  Lines out;
  auto refusal = splitLine(line, instr(line, " "),
                           [&](std::string_view statement) { out.emplace_back(statement); });
  EXPECT_FALSE(refusal) << line;
  return out;
}

TEST(SplitLineTest, CutsAtColonsAndIndents) {
  struct Case {
    const char* source;
    Lines structured;
  } cases[] = {
      {"100 PRINT A: PRINT B", {"100 PRINT A", "    PRINT B"}},
      {"100 A=1 : B=2", {"100 A=1 ", "    B=2"}},  // the blank before the colon stays
      {"100 A=1:B=2", {"100 A=1", "    B=2"}},
      {"100 IF X THEN A=1: B=2", {"100 IF X THEN A=1: B=2"}},
      {"100 A=1: IF X THEN B=2: C=3", {"100 A=1", "    IF X THEN B=2: C=3"}},
      {"100 IF X GOTO 200: B=2", {"100 IF X GOTO 200", "    B=2"}},
      {"100 A=1: REM NOTE: X", {"100 A=1", "    REM NOTE: X"}},
      {"100 A=1:'NOTE: X", {"100 A=1", "    'NOTE: X"}},
      {"100 A=1: 'X: REM Y: Z", {"100 A=1", "    'X: REM Y: Z"}},
      {"100 A=1::B=2", {"100 A=1", "    ", "    B=2"}},
      {"100 A=1:", {"100 A=1"}},
      {"100 A=1:   ", {"100 A=1"}},
      {"   ", {""}},
      {"", {""}},
      {"10PRINT:X", {"10PRINT", "X"}},  // no blank: no indentation
      {"  20 A=1: B=2", {"  20 A=1", " B=2"}},
      {"10 if x then a=1: b=2", {"10 if x then a=1", "   b=2"}},  // lower case is no marker
      // Quoted texts stay whole: no cut, no blank and no marker inside them.
      {"100 PRINT \"A:B\": C=1", {"100 PRINT \"A:B\"", "    C=1"}},
      {"100 PRINT \"A:B", {"100 PRINT \"A:B"}},
      {"100 PRINT \" REM \": C=1", {"100 PRINT \" REM \"", "    C=1"}},
      {"100 PRINT \" IF \": A$=\" THEN \": C=1",
       {"100 PRINT \" IF \"", "    A$=\" THEN \"", "    C=1"}},
      {"100 IF A$=\":\" THEN B=1: C=2", {"100 IF A$=\":\" THEN B=1: C=2"}},
      // A marker needs its blank in front, and " THEN " its blank behind, which the cut-off
      // trailing blanks do not give.
      {"100 A=1: XREM Y: Z", {"100 A=1", "    XREM Y", "    Z"}},
      {"100 IF X: Y THEN ", {"100 IF X", "    Y THEN"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.source), c.structured) << c.source;
}

TEST(SplitLineTest, RefusesASecondIfAfterThen) {
  Lines out;
  auto refusal = splitLine("100 IF A THEN 200:IF B THEN 300", 4,
                           [&](std::string_view statement) { out.emplace_back(statement); });
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(refusal->changedLine, "100 IF A THEN 200: IF B THEN 300");
  EXPECT_EQ(refusal->firstIf, 4);
  EXPECT_EQ(refusal->ifAfterThen, 19);

  // An IF inside a quoted text after THEN is no second IF.
  EXPECT_EQ(split("100 IF A THEN PRINT \" IF \""), Lines{"100 IF A THEN PRINT \" IF \""});
}

struct Converted {
  bool accepted;
  std::string screen;
  std::optional<std::string> file;
};

Converted convert(const std::string& source, ScriptedKeyboard keyboard = ScriptedKeyboard()) {
  MemoryFileSystem files;
  files.add("S.BAS", source);
  StringSink screen;
  Console console(screen, false, false);
  auto reader = files.openForReading("S.BAS");
  auto writer = files.create("S.SBA");
  Conversion conversion(console, keyboard, writer.get());
  bool accepted = true;
  try {
    accepted = conversion.run(*reader);
  } catch (AbortRequested&) {
    accepted = false;
  }
  conversion.addFinalEnd();
  writer->close();
  return {accepted, screen.text, files.content("S.SBA")};
}

TEST(ConversionTest, WritesEveryStructuredLineAndTheFinalEnd) {
  struct Case {
    const char* source;
    const char* file;
  } cases[] = {
      {"", "END\r\n"},
      {"10 PRINT A: GOTO 50\n", "10 PRINT A\r\n   GOTO 50\r\n   END\r\n"},
      {"10 GOTO 10\n900 END\n", "10 GOTO 10\r\n900 END\r\n"},
      {"10 PRINT \"THE END\"\n", "10 PRINT \"THE END\"\r\n"},  // END anywhere counts
      {"10 A=1\r\n900 GOTO 100", "10 A=1\r\n900 GOTO 100\r\n    END\r\n"},
      {"10 A=1\n\n", "10 A=1\r\n\r\nEND\r\n"},  // the last line read has no blank
  };
  for (const auto& c : cases) {
    Converted result = convert(c.source);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.file, c.file) << c.source;
  }
  EXPECT_EQ(convert("10 PRINT A: GOTO 50\n").screen, "10 PRINT A\n   GOTO 50\n   END\n");
}

TEST(ConversionTest, EscStopsBeforeTheLineItIsTakenAt) {
  ScriptedKeyboard keyboard;
  keyboard.escAt(3);
  Converted result = convert("10 A=1\n20 B=2\n30 C=3\n40 D=4\n", keyboard);
  EXPECT_FALSE(result.accepted);
  EXPECT_EQ(result.file, "10 A=1\r\n20 B=2\r\n   END\r\n");
}

TEST(ConversionTest, MultipleIfWarningKeepsEarlierLines) {
  Converted result = convert("10 A=1\n120 IF A THEN 200: IF B THEN 300\n130 B=2\n");
  EXPECT_FALSE(result.accepted);
  EXPECT_EQ(result.file, "10 A=1\r\n    END\r\n");
  EXPECT_EQ(result.screen,
            "10 A=1\n"
            "\n"
            "* * * * *   WARNING!   * * * * *\n"
            "\n"
            "Line 120 contains multiple IF commands;  it cannot be processed.\n"
            "\n"
            "120 IF A THEN 200: IF B THEN 300\n"
            "    ^^             ^^\n"
            "\n"
            "    END\n");
}

}  // namespace
}  // namespace transbas
