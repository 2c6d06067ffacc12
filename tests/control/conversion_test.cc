#include "control/conversion.h"

#include <gtest/gtest.h>

#include "control/console.h"
#include "test_support.h"

namespace transbas {
namespace {

using testing::MemoryFileSystem;
using testing::ScriptedKeyboard;
using testing::StringSink;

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
      // The final END lines up under the statements of the last numbered line, also after
      // an empty line or an unnumbered one.
      {"10 A=1\n20 B=2\n\n", "10 A=1\r\n20 B=2\r\n\r\n   END\r\n"},
      {"10 A=1\nX=2\n", "10 A=1\r\nX=2\r\n   END\r\n"},
      {"100 A=1\n-5 B=2\n", "100 A=1\r\n-5 B=2\r\n    END\r\n"},  // -5 is not above 0
      {"A=1\n", "A=1\r\nEND\r\n"},
  };
  for (const auto& c : cases) {
    Converted result = convert(c.source);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.file, c.file) << c.source;
  }
  EXPECT_EQ(convert("10 PRINT A: GOTO 50\n").screen, "10 PRINT A\n   GOTO 50\n   END\n");
}

// A program larger than the file's blocks: the lines before the last have been handed on
// when the stage ends, and only the last one's END counts, also when it is a long line of
// its own block.
TEST(ConversionTest, OnlyTheLastLineDecidesTheFinalEndInALargeProgram) {
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += "10 A=12345678901234567\n";
  const std::string longLine = "900 PRINT \"" + std::string(70000, 'X') + "\"";
  struct Case {
    std::string source;
    std::string fileEnd;
  } cases[] = {
      {lines + "900 END\n", "A=12345678901234567\r\n900 END\r\n"},
      {"10 END\n" + lines, "A=12345678901234567\r\n   END\r\n"},
      {lines + longLine + " END\n", "XX\" END\r\n"},
      {"10 END\n" + lines + longLine + "\n", "XX\"\r\n    END\r\n"},
  };
  for (const auto& c : cases) {
    const Converted result = convert(c.source);
    ASSERT_TRUE(result.file);
    EXPECT_TRUE(result.file->ends_with(c.fileEnd)) << result.file->substr(result.file->size() - 40);
  }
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
