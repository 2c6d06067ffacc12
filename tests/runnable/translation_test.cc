// The translation of a whole source: diagnostics by physical line, the program named after
// the source, and the self-contained file with the run-time in front of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runnable/translation.h"

namespace transbas::runnable {
namespace {

TEST(RunnableTranslation, DiagnosticsCarryThePhysicalLine) {
  Translation t = translateSource("10 PRINT 1\n\n20 TRON\n30 FOR\n", "PROG");
  ASSERT_EQ(t.diagnostics.size(), 2u);
  EXPECT_EQ(t.diagnostics[0].physical, 3);
  EXPECT_EQ(t.diagnostics[0].severity, Diagnostic::Severity::kWarning);
  EXPECT_EQ(t.diagnostics[0].message, "TRON is not supported");
  EXPECT_EQ(t.diagnostics[1].physical, 4);
  EXPECT_EQ(t.diagnostics[1].message,
            "syntax error: expected a variable, found the end of the line");
  EXPECT_TRUE(t.failed);
  EXPECT_NE(t.program.find("program PROG"), std::string::npos);
  EXPECT_EQ(t.program.find("module basic_runtime"), std::string::npos) << "the program alone";
}

TEST(RunnableTranslation, ProgramNamesAreFortranNames) {
  const struct {
    const char* base;
    const char* name;
  } cases[] = {
      {"HELLO", "HELLO"}, {"MY-PROG", "MY_PROG"},
      {"1977", "P1977"},  // a Fortran name starts with a letter
      {"", "P"},          {"\x1b[2J", "P__2J"},
  };
  for (const auto& c : cases) EXPECT_EQ(fortranProgramName(c.base), c.name) << c.base;
  EXPECT_EQ(fortranProgramName(std::string(80, 'A')).size(), 60u);
}

// The heading names the files it was made from; bytes of a name that would end the comment
// (a line end) or reach a terminal (ESC) are shown escaped.
TEST(RunnableTranslation, SingleFileHoldsTheRuntimeThenTheProgram) {
  Translation t = translateSource("10 PRINT 1\n", "HELLO");
  std::string text = singleFileText(t, "HELLO.F90", "dir/hello.bas");
  EXPECT_TRUE(
      text.starts_with("! HELLO.F90: made by transbas --f90 from dir/hello.bas.\n"
                       "! Build it with: gfortran HELLO.F90 -o HELLO\n"))
      << text.substr(0, 200);
  std::size_t runtime = text.find("module basic_runtime");
  std::size_t program = text.find("program HELLO");
  ASSERT_NE(runtime, std::string::npos);
  EXPECT_LT(runtime, program);
  EXPECT_TRUE(text.ends_with(t.program));

  std::string odd = singleFileText(t, "HELLO.F90", "a\nprint *, 'x'\x1b.bas");
  EXPECT_NE(odd.find("from a\\x0Aprint *, 'x'\\x1B.bas.\n"), std::string::npos)
      << odd.substr(0, 200);
}

// With the interpreter's own numbers the program declares their types and reads each literal
// once at its start, as the interpreter reads it; every statement is written as without them.
TEST(RunnableTranslation, ExactNumbersChangeOnlyDeclarationsAndLiterals) {
  const std::string source =
      "10 DEFDBL D: A = 1.5: D = A / 3 + 1.5\n20 DIM Z(4): Z(A * 2) = -1.5 + A\n"
      "30 DEF FNF(Q) = Q * 2.5#\n40 PRINT FNF(A); D; Z(3); NEG$\n";
  Translation native = translateSource(source, "P");
  Translation exact = translateSource(source, "P", {}, {false, true});
  ASSERT_FALSE(exact.failed);
  EXPECT_TRUE(exact.exact);
  for (const char* wanted :
       {"  use basic_exact_runtime\n", "  type(basic_single) :: A = basic_single(0), s_1p5, s_3\n",
        "  type(basic_double) :: D = basic_double(0), d_2p5\n",
        "  type(basic_single), allocatable :: Z(:)\n", "  call rt_exact_start()\n",
        "  s_1p5 = rt_single_constant('1.5')\n", "  d_2p5 = rt_double_constant('2.5')\n",
        "    type(basic_single) :: fn_result\n", "  D = rt_in_range(bx_cdbl(A / s_3 + s_1p5))\n",
        "  Z(rt_ix(A * 2, ubound(Z, 1), 20)) = rt_in_range(-s_1p5 + A)\n",
        // The exact negation's procedures are seen by their names.
        "  character(:), allocatable :: NEG_S_V\n"})
    EXPECT_NE(exact.program.find(wanted), std::string::npos) << wanted << "\n" << exact.program;
  auto statements = [](const std::string& program) {
    std::size_t start = program.find("  call rt_start");
    return std::count(program.begin() + static_cast<long>(start), program.end(), '\n');
  };
  // The start makes the three constants, after the call that points the messages at the screen.
  EXPECT_EQ(statements(exact.program), statements(native.program) + 4);
  EXPECT_EQ(native.program.find("basic_exact"), std::string::npos);

  std::string beside = programFileText(exact, "P.F90", "p.bas");
  EXPECT_NE(beside.find("gfortran basic_runtime.f90 basic_exact.f90 P.F90 -o P"), std::string::npos)
      << beside.substr(0, 300);
  std::string single = singleFileText(exact, "P.F90", "p.bas");
  std::size_t runtime = single.find("module basic_runtime");
  std::size_t numbers = single.find("module basic_exact_runtime");
  EXPECT_LT(runtime, numbers);
  EXPECT_LT(numbers, single.find("program P"));
  EXPECT_EQ(singleFileText(native, "P.F90", "p.bas").find("module basic_exact"), std::string::npos);
}

// The interpreter says "Overflow" when it loads a literal beyond the largest value of its own
// type, rounded to the type's bits (a single just above 1.7014117E+38, a double above
// 1.701411834604692D+38), in both modes (cases run on the interpreter).
TEST(RunnableTranslation, LiteralsBeyondTheirTypesRangeOverflowAtTheStart) {
  const struct {
    const char* literal;
    int overflows;
  } rows[] = {
      {"1.701412E+38", 1},          {"-1.701412E38", 1},
      {"1.701411E+38", 0},          {"1.7014117E+38", 0},
      {"1.7014118E38", 0},  // 8 digits: a double
      {"1.701411834604692D38", 0},  {"1.7014118346046923D38", 0},
      {"1.7014118346046924D38", 1}, {"1E39", 1},
  };
  auto overflows = [](const std::string& program) {
    int count = 0;
    for (std::size_t at = program.find("call rt_message('Overflow')"); at != std::string::npos;
         at = program.find("call rt_message('Overflow')", at + 1))
      ++count;
    return count;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.literal);
    std::string source = std::string("10 X# = ") + row.literal + ": PRINT X#\n";
    EXPECT_EQ(overflows(translateSource(source, "P", {}, {false, true}).program), row.overflows);
    EXPECT_EQ(overflows(translateSource(source, "P").program), row.overflows);
  }
}

// The interpreter tells names apart by their first 40 characters, also after FN; the Fortran
// names made of them stay within what Fortran takes, on lines it takes.
TEST(RunnableTranslation, LongNamesAreTheirFirstFortyCharacters) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN";
  const std::string longer = forty + "OPQRSTUVWX";
  Translation t = translateSource("10 " + longer + "=5: PRINT " + forty + "\n20 DEF FN" + longer +
                                      "(" + longer + ", " + longer + "A, " + longer +
                                      "B)=1\n30 PRINT FN" + forty + "(1, 2, 3)\n",
                                  "PROG");
  EXPECT_FALSE(t.failed) << t.diagnostics[0].message;
  std::string code;  // the lines that are not comments
  for (std::size_t start = 0, end; start < t.program.size(); start = end + 1) {
    end = t.program.find('\n', start);
    std::string line = t.program.substr(start, end - start);
    EXPECT_LE(line.size(), 132u) << line;
    if (line.find_first_not_of(' ') == line.find('!')) continue;
    code += line + "\n";
  }
  EXPECT_EQ(code.find(forty + "O"), std::string::npos) << code;
  EXPECT_NE(code.find(forty), std::string::npos);
}

// A function name begins with a letter: FN350 is a syntax error at its line, in a call and
// in DEF FN, as in the interpreter.
TEST(RunnableTranslation, FunctionNamesBeginWithALetter) {
  for (const char* line : {"20 X=FN350", "20 DEF FN3(X)=X", "20 PRINT FN1A(2)"}) {
    SCOPED_TRACE(line);
    Translation t = translateSource(std::string("10 PRINT 1\n") + line + "\n30 PRINT 2\n", "PROG");
    ASSERT_EQ(t.diagnostics.size(), 1u);
    EXPECT_EQ(t.diagnostics[0].physical, 2);
    EXPECT_TRUE(t.diagnostics[0].message.starts_with("syntax error: expected a function name"))
        << t.diagnostics[0].message;
  }
}

// Fortran's arrays have at most 15 dimensions: an array of more is refused at its line, in
// DIM and where it is used; one of 15 is taken, on lines Fortran takes.
TEST(RunnableTranslation, ArraysHaveAtMostFifteenDimensions) {
  auto subscripts = [](int count) {
    std::string list = "1";
    for (int i = 1; i < count; ++i) list += ",1";
    return list;
  };
  for (const std::string& line :
       {"20 DIM A(" + subscripts(16) + ")", "20 A(" + subscripts(16) + ")=1",
        "20 PRINT A(" + subscripts(60) + ")"}) {
    SCOPED_TRACE(line);
    Translation t = translateSource("10 PRINT 1\n" + line + "\n", "PROG");
    ASSERT_EQ(t.diagnostics.size(), 1u);
    EXPECT_EQ(t.diagnostics[0].physical, 2);
    EXPECT_NE(t.diagnostics[0].message.find("the translation takes at most 15"), std::string::npos)
        << t.diagnostics[0].message;
  }
  Translation t = translateSource(
      "10 ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN(" + subscripts(15) + ")=1\n", "PROG");
  EXPECT_FALSE(t.failed);
  for (std::size_t start = 0, end; start < t.program.size(); start = end + 1) {
    end = t.program.find('\n', start);
    EXPECT_LE(end - start, 132u) << t.program.substr(start, end - start);
  }
}

}  // namespace
}  // namespace transbas::runnable
