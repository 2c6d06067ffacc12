// The rules of the interpreter's FOR and GOSUB stacks and the cases where the Fortran form of
// a construct is chosen or refused, each a small program compiled in both forms (structured,
// and --f90-dynamic) and run; both must print what the interpreter printed (recorded from
// pcbasic -n, as each row says).
#include <gtest/gtest.h>

#include <string>

#include "harness/files.h"
#include "reference.h"

namespace transbas::runnable_e2e {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* program;
  const char* output;
};

const Case kCases[] = {
    // A NEXT continues only the loop of the FOR paired with it in the text.
    {"second_next", "10 FOR I=1 TO 3\n20 IF I=2 THEN NEXT I\n30 PRINT I\n40 NEXT I\n",
     " 1 \nNEXT without FOR in 40\n"},
    // A bare NEXT that is the outer FOR's own ends the inner loop too.
    {"outer_next_ends_inner",
     "10 FOR I=1 TO 2\n20 FOR J=1 TO 2\n30 IF J=1 THEN 60\n40 NEXT J\n50 PRINT \"X\"\n"
     "60 NEXT\n70 PRINT \"END\";I;J\n",
     "END 3  1 \n"},
    // NEXT finds its loop across a GOSUB; RETURN leaves the loops opened since it.
    {"next_across_gosub",
     "10 FOR I=1 TO 2\n20 GOSUB 100\n30 PRINT \"BACK\"\n40 END\n100 PRINT \"SUB\";I\n"
     "110 NEXT I\n120 PRINT \"AFTER\";I: RETURN\n",
     "SUB 1 \nSUB 2 \nAFTER 3 \nBACK\n"},
    {"return_leaves_loops",
     "10 GOSUB 100\n20 PRINT \"BACK\"\n30 GOTO 120\n100 FOR J=1 TO 2: PRINT \"J\";J\n"
     "110 RETURN\n120 NEXT J\n130 PRINT \"E\";J\n",
     "J 1 \nBACK\nJ 2 \nRETURN without GOSUB in 110\n"},
    // A FOR run again while its loop is open keeps it in place, with the loops inside it.
    {"for_again_in_place",
     "10 FOR I=1 TO 2: IF K=1 THEN K=2: GOTO 40\n20 FOR J=1 TO 3\n"
     "30 IF K=0 THEN K=1: GOTO 10\n35 PRINT I;J\n40 NEXT J\n50 NEXT I\n60 PRINT \"E\"\n",
     " 1  2 \n 1  3 \n 2  1 \n 2  2 \n 2  3 \nE\n"},
    // The FOR rules: the variable past the limit; a loop that does not run still steps;
    // the step in single precision; bounds taken once; a step in a variable.
    {"for_rules",
     "20 FOR I=1 TO 3: NEXT I: PRINT I\n"
     "30 A=5: B=1: FOR I=A TO B: PRINT \"NEVER\": NEXT I: PRINT I\n"
     "40 FOR I=B TO A STEP -2: PRINT \"NEVER\": NEXT I: PRINT I\n"
     "50 C=0: FOR X=0 TO 1 STEP 0.1: C=C+1: NEXT X: PRINT X;C;X-1\n"
     "60 N=3: FOR I=1 TO N: N=1: NEXT I: PRINT I;N\n"
     "70 S=-1: FOR I=3 TO 1 STEP S: PRINT I;: NEXT I: PRINT I\n",
     " 4 \n 6 \n-1 \n 1  10  1.192093E-07 \n 4  1 \n 3  2  1  0 \n"},
    {"for_string_variable", "10 FOR A$=\"A\" TO \"B\"\n20 PRINT A$\n30 NEXT\n",
     "Type mismatch in 10\n"},
    // One subroutine running on into another: each a subroutine, the first calling the second.
    {"subroutine_runs_into_another",
     "10 GOSUB 100: GOSUB 110: END\n100 PRINT \"A\";\n110 PRINT \"B\": RETURN\n", "AB\nB\n"},
    // A loop entered at two places.
    {"loop_with_two_entries",
     "10 S=1: GOTO 40\n20 PRINT \"TWENTY\";S\n30 S=S+1: IF S>3 THEN END\n"
     "40 PRINT \"FORTY\";S\n50 GOTO 20\n",
     "FORTY 1 \nTWENTY 1 \nFORTY 2 \nTWENTY 2 \nFORTY 3 \nTWENTY 3 \n"},
    // An array used again after ERASE comes back at its implicit size.
    {"erased_array", "10 A(2)=3:ERASE A\n20 PRINT A(1)\n30 DIM A(3)\n40 PRINT A(3)\n",
     " 0 \nDuplicate Definition in 30\n"},
    // An array made by its first element and erased in a loop: made again by the next
    // element; erasing it when it is not there (never made, or erased already) is refused.
    {"erased_in_loop",
     "10 FOR I=1 TO 3\n20 IF I=2 THEN ERASE B\n30 B(I)=I: PRINT B(1);B(I)\n40 NEXT\n"
     "50 ERASE B: PRINT \"A\": ERASE B\n",
     " 1  1 \n 0  2 \n 0  3 \nA\nIllegal function call in 50\n"},
    {"erase_never_made", "10 PRINT 1\n20 ERASE C\n", " 1 \nIllegal function call in 20\n"},
    {"array_subscript_count", "10 A(1)=5\n20 PRINT A(1,2)\n", "Subscript out of range in 20\n"},
    // Errors in a DEF FN name the line that called it; one that calls itself runs out of
    // memory.
    {"function_error_line", "10 DEF FNA(X)=SQR(X)\n20 PRINT 1;FNA(-1)\n",
     " 1 \nIllegal function call in 20\n"},
    {"function_calls_itself", "10 DEF FNA(X)=FNA(X)+1\n20 PRINT 1;FNA(1)\n",
     " 1 \nOut of memory in 20\n"},
    // A DEF takes effect when its line runs: in a subroutine, under an IF in a loop; a DEF
    // that calls its own name calls itself.
    {"def_when_run",
     "10 GOSUB 100\n20 PRINT FNS$(\"X\", 2); FNP(2, 3)\n30 DEF FNS$(A$, N) = A$ + STR$(N)\n"
     "40 PRINT FNS$(\"X\", 2)\n50 FOR I = 1 TO 3: IF I = 2 THEN DEF FNP(X, Y) = X - Y\n"
     "60 PRINT FNP(I, 1);: NEXT: PRINT\n70 DEF FNR(X) = X + 1: PRINT FNR(1)\n"
     "80 DEF FNR(X) = FNR(X) * 2: PRINT FNR(1)\n90 END\n100 DEF FNS$(A$, N) = STRING$(N, A$)\n"
     "110 DEF FNP(X, Y) = X * Y\n120 RETURN\n",
     "XX 6 \nX 2\n 1  1  2 \n 2 \nOut of memory in 80\n"},
    // WIDTH 40 breaks the lines at 40 columns; an argument out of its range stops the program.
    {"device_arguments",
     "10 PRINT 1\n20 WIDTH 40: PRINT 1;2;3;4;5;6;7;8;9;10;11;12;13\n30 COLOR 1,16\n",
     " 1 \n 1  2  3  4  5  6  7  8  9  10  11  12 \n 13 \nIllegal function call in 30\n"},
    {"power_error_line", "10 PRINT (-8)^.5\n", "Illegal function call in 10\n"},
    // Names with dots beside the names with type suffixes and arrays.
    {"dotted_names",
     "10 A.S=1:A$=\"S\":A.I=2:A%=3:A.D=4:A#=5:A.ARR=6:A(1)=7:RT.START=8:A.=9\n"
     "20 PRINT A.S;A$;A.I;A%;A.D;A#;A.ARR;A(1);RT.START;A.\n",
     " 1 S 2  3  4  5  6  7  8  9 \n"},
    {"line_zero", "0 PRINT \"ZERO\";I\n5 I=I+1: IF I<3 THEN 0\n", "ZERO 0 \nZERO 1 \nZERO 2 \n"},
};

class StructureTest : public testing::TestWithParam<Case> {};

std::string runForm(const fs::path& source, const fs::path& dir, Form form) {
  Translated translated = translateToF90(source, dir, Layout::kBeside, form);
  if (translated.fortran.empty()) return "not translated: " + translated.messages;
  std::string messages;
  fs::path executable = compileF90(translated.fortran, messages);
  if (executable.empty()) return "not compiled: " + messages;
  CommandRun run = runCommand({executable.string()}, "", {Seconds{10}, 1 << 16}, dir);
  return normalLineEnds(run.out);
}

TEST_P(StructureTest, BothFormsRunAsTheInterpreterRan) {
  if (!compilerInstalled()) GTEST_SKIP() << "needs gfortran";
  const Case& c = GetParam();
  harness::TempDir work;
  fs::path source = work / (std::string(c.name) + ".bas");
  harness::writeFile(source, c.program);
  EXPECT_EQ(runForm(source, work / "structured", Form::kStructured), c.output) << c.program;
  EXPECT_EQ(runForm(source, work / "dynamic", Form::kDynamic), c.output)
      << c.program << "(dynamic)";
}

INSTANTIATE_TEST_SUITE_P(Rules, StructureTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace transbas::runnable_e2e
