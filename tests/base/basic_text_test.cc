#include "base/basic_text.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "base/errors.h"

namespace transbas {
namespace {

TEST(BasicTextTest, CutsFollowBasicRules) {
  EXPECT_EQ(mid("HELLO", 2, 3), "ELL");
  EXPECT_EQ(mid("HELLO", 4, 10), "LO");
  EXPECT_EQ(mid("HELLO", 9, 1), "");  // past the end gives nothing
  EXPECT_EQ(mid("HELLO", 6), "");
  EXPECT_EQ(mid("HELLO", 3), "LLO");
  EXPECT_EQ(left("HELLO", 0), "");
  EXPECT_EQ(left("HELLO", 9), "HELLO");
  EXPECT_EQ(instr("A B C", " "), 2);
  EXPECT_EQ(instr("A B C", " ", 3), 4);
  EXPECT_EQ(instr("A B C", " ", 9), 0);
  EXPECT_EQ(instr("A B C", "X"), 0);
}

TEST(BasicTextTest, InvalidCutsAreUntranslatableStatements) {
  auto illegal = [](auto call) {
    try {
      call();
    } catch (const RunError& error) {
      return error.kind == ErrorKind::kUntranslatableStatement;
    }
    return false;
  };
  EXPECT_TRUE(illegal([] { mid("ABC", 0, 1); }));
  EXPECT_TRUE(illegal([] { mid("ABC", 2, -1); }));
  EXPECT_TRUE(illegal([] { mid("ABC", -3); }));
  EXPECT_TRUE(illegal([] { left("ABC", -1); }));
  EXPECT_TRUE(illegal([] { instr("ABC", "B", 0); }));
}

TEST(BasicTextTest, ValReadsTheNumberAtTheFront) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"100 PRINT A", 100},
      {"   42X", 42},
      {"-7", -7},
      {"+3.5", 3.5f},
      {".25", 0.25f},
      {"PRINT", 0},
      {"", 0},
      {".", 0},
      {"-", 0},
      {"100 E2=5", 100},  // blanks inside a number are not skipped
      {"1E2", 100},
      {"1e+2X", 100},
      {"2D-1", 0.2f},
      {"5E", 5},  // an exponent letter needs a digit after it
      {"5E+", 5},
      {"12.5.3", 12.5f},
      {"1E99", FLT_MAX},  // beyond the single range: the largest single value
      {"-1E99", -FLT_MAX},
      {"\t5", 0},  // only blanks are skipped
  };
  for (const auto& c : cases) EXPECT_EQ(val(c.text), c.value) << c.text;
}

TEST(BasicTextTest, NumbersReadAsSinglePrecisionStrings) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {100, " 100"},
      {-1, "-1"},
      {0.5f, " .5"},
      {12.25f, " 12.25"},
      {-0.05f, "-.05"},
      {0.01f, " .01"},
      {0.001f, " 1E-03"},
      {1234567, " 1234567"},
      {9999999, " 9999999"},
      {10000000, " 1E+07"},
      {123456789.0f, " 1.234568E+08"},
      {1.0f / 3, " .3333333"},
      {2.5e-20f, " 2.5E-20"},
  };
  for (const auto& c : cases) EXPECT_EQ(strNumber(c.value), c.text) << c.value;
  EXPECT_EQ(numberText(100), "100");
  EXPECT_EQ(numberText(-1), "1");  // the sign is the first character and is dropped
  EXPECT_EQ(numberItem(120), " 120 ");
  EXPECT_EQ(numberItem(-3), "-3 ");
}

TEST(BasicTextTest, LabelFieldIsSixColumns) {
  EXPECT_EQ(labelField("100"), "100   ");
  EXPECT_EQ(labelField(""), "      ");
  EXPECT_EQ(labelField("1234567"), "123456");
  EXPECT_EQ(labelField(""), kBlankField);
}

TEST(BasicTextTest, CaseFoldsOnlyTheLettersAToZ) {
  EXPECT_EQ(upperCase("prog-1.bas"), "PROG-1.BAS");
  EXPECT_EQ(upperCase("\xe9t\xe9"), "\xe9T\xe9");  // 8-bit bytes stay as they are
  EXPECT_TRUE(equalIgnoringCase("Hello.Bas", "HELLO.BAS"));
  EXPECT_FALSE(equalIgnoringCase("HELLO.BA", "HELLO.BAS"));
  EXPECT_FALSE(equalIgnoringCase("[", "{"));  // not letters: 0x5B and 0x7B differ by 32 too
}

}  // namespace
}  // namespace transbas
