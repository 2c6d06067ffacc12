#include "control/line_editor.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace transbas {
namespace {

using testing::MemoryFileSystem;

// Tab: the last name of the answer completed among its directory's entries, letter case
// ignored and "\" taken as "/"; several names that share no more than was typed are listed.
TEST(CompletionTest, CompletesTheLastName) {
  MemoryFileSystem files;
  files.add("hello.bas", "");
  files.add("HELP.TXT", "");
  files.add("prog1.bas", "");
  files.add("prog2.bas", "");
  files.add(".hidden", "");
  files.addDirectory("Sub");
  files.add("Sub/deep.bas", "");
  struct Case {
    const char* typed;
    std::size_t replaced;
    const char* replacement;
    std::vector<std::string> choices;
  } cases[] = {
      {"hell", 4, "hello.bas", {}},
      {"HELL", 4, "hello.bas", {}},
      {"  hell", 4, "hello.bas", {}},  // blanks before the answer
      {"pr", 2, "prog", {}},           // what the names share
      {"prog", 0, "", {"prog1.bas", "prog2.bas"}},
      {"hel", 0, "", {"HELP.TXT", "hello.bas"}},
      {"su", 2, "Sub/", {}},  // a directory ends with its separator
      {"sub/d", 1, "deep.bas", {}},
      {"SUB\\D", 1, "deep.bas", {}},
      {"sub\\", 0, "deep.bas", {}},
      {"x", 0, "", {}},  // nothing matches
      {"nodir/x", 0, "", {}},
      {"", 0, "", {"HELP.TXT", "Sub/", "hello.bas", "prog1.bas", "prog2.bas"}},  // no hidden
      {".h", 2, ".hidden", {}},
  };
  for (const auto& c : cases) {
    Completion completion = completeFileName(c.typed, files);
    EXPECT_EQ(completion.replaced, c.replaced) << c.typed;
    EXPECT_EQ(completion.replacement, c.replacement) << c.typed;
    EXPECT_EQ(completion.choices, c.choices) << c.typed;
  }
}

TEST(CompletionTest, BackslashDirectoriesEndInABackslash) {
  MemoryFileSystem files;
  files.addDirectory("a");
  files.addDirectory("a/bee");
  Completion completion = completeFileName("a\\b", files);
  EXPECT_EQ(completion.replacement, "bee\\");
}

// At a terminal without the line editor the keys that edit nothing leave no byte behind.
TEST(KeySequencesTest, DroppedFromATypedLine) {
  struct Case {
    std::string typed;
    std::string kept;
  } cases[] = {
      {"hello.bas", "hello.bas"},
      {"hel\x1b[Dlo", "hello"},            // a cursor key
      {"a\x1bOPb", "ab"},                  // F1
      {"a\x1b[15~b", "ab"},                // F5
      {"a\x1b[1;5Cb", "ab"},               // Ctrl-Right, with parameters
      {"a\x1b", "a"},                      // a lone Esc at the end
      {"a\x1b[", "a"},                     // a sequence cut off
      {"\xe9t\xe9.bas", "\xe9t\xe9.bas"},  // 8-bit bytes stay
  };
  for (const auto& c : cases) EXPECT_EQ(withoutKeySequences(c.typed), c.kept) << c.typed;
}

}  // namespace
}  // namespace transbas
