// The runnable emitter: the Fortran made for small programs, checked on the lines that carry
// the behaviour, in the structured form and in the form that decides everything at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "runnable/emitter.h"
#include "runnable/fortran_text.h"
#include "runnable/parser.h"
#include "runnable/translation.h"

namespace transbas::runnable {
namespace {

std::string emitted(const std::string& source, bool dynamic = false) {
  ParsedProgram parsed = parseProgram(source);
  return emitProgram(parsed.program, "PROG", {dynamic}).fortran;
}

// The statements of the main program, without comments, each on one line with its
// indentation.
std::string body(const std::string& fortran) {
  std::size_t start = fortran.find("call rt_start");
  start = fortran.find('\n', start) + 1;
  std::size_t end = fortran.find("\ncontains\n", start);
  if (end == std::string::npos) end = fortran.find("end program", start);
  std::string out;
  std::size_t at = start;
  while (at < end) {
    std::size_t stop = fortran.find('\n', at);
    std::string line = fortran.substr(at, stop - at);
    if (line.find_first_not_of(' ') != std::string::npos &&
        line[line.find_first_not_of(' ')] != '!' && line.find(" = ''") == std::string::npos)
      out += line + "\n";
    at = stop + 1;
  }
  return out;
}

TEST(RunnableEmitter, ExpressionsAndStatementsBecomeFortran) {
  struct Case {
    const char* basic;
    const char* fortran;  // a line (or lines) the output must hold
  } cases[] = {
      {"10 A$=\"IT'S\"+B$", "  A_S = rt_cat('IT''S', B_S, 10)\n"},
      {"10 I%=2.5*X", "  I_I = rt_cint(2.5 * X, 10)\n"},
      // A computed single kept in a variable takes the interpreter's range (rt_in_range).
      {"10 X=A%*B%-1", "  X = rt_in_range(real(A_I, 4) * real(B_I, 4) - 1)\n"},
      {"10 X=A/B", "  X = rt_in_range(rt_div(A, B))\n"},
      {"10 X=A/2", "  X = rt_in_range(A / 2.0)\n"},
      // \\ and MOD give singles: after "Division by zero" the result is the largest single.
      {"10 X=7\\2+5 MOD 3", "  X = rt_in_range(rt_idiv_sng(7, 2, 10) + rt_mod_sng(5, 3))\n"},
      {"10 X=(A<B)+1", "  X = rt_in_range(real(merge(-1, 0, A < B) + 1, 4))\n"},
      // = and <> of reals through rt_eq, in the wider type; a number as a condition.
      {"10 IF X=I% THEN PRINT", "  if (rt_eq(X, real(I_I, 4))) call rt_print_line()\n"},
      {"10 IF X#<>Y THEN PRINT", "  if (.not. rt_eq(X_D, real(Y, 8))) call rt_print_line()\n"},
      {"10 IF X THEN PRINT", "  if (.not. rt_eq(X, 0.0)) call rt_print_line()\n"},
      {"10 IF A$<\"B\" AND X>1 THEN PRINT",
       "  if (rt_scmp(A_S, 'B') < 0 .and. X > 1) call rt_print_line()\n"},
      // AND of a number is bitwise, on the relation's -1.
      {"10 IF A$<\"B\" AND X THEN PRINT",
       "  if (iand(merge(-1, 0, rt_scmp(A_S, 'B') < 0), rt_cint(X, 10)) /= 0) call "
       "rt_print_line()\n"},
      {"10 DEFINT A-Z:A=1.5:B!=A", "  A = rt_cint(1.5, 10)\n  B_F = real(A, 4)\n"},
      // 1/3 is divided in single precision, then widened, as the interpreter does.
      {"10 DEFDBL D:D=1/3", "  D = rt_in_range(real(1.0 / 3.0, 8))\n"},
      // A power that can fail names its line.
      {"10 X=A^.5:Y=A^2",
       "  X = rt_in_range(rt_pow(A, 0.5, 10))\n  Y = rt_in_range(rt_pow(A, 2))\n"},
      {"10 PRINT \"A\";X,TAB(5);", "  call rt_print_part('A', X, rt_zone, rt_tab(5))\n"},
      // An item that may stop the program or say something starts a call: what is before
      // it is out first.
      {"10 PRINT \"A\";SQR(X);\"B\";A$+\"C\";TAB(N);5",
       "  call rt_print_part('A')\n  call rt_print_part(rt_sqr(X, 10), 'B')\n"
       "  call rt_print_part(rt_cat(A_S, 'C', 10))\n  call rt_print_line(rt_tab(rt_cint(N, 10)), "
       "5)\n"},
      {"10 DATA 1,2,\"X Y\"", "    call rt_data_list(10, '1', '2', 'X Y')\n"},
      {"10 INPUT \"N\";N,N$",
       "  call rt_input('N', .true., 'ns', 10)\n  N = real(rt_field_num(1), 4)\n  N_S = "
       "rt_field_str(2)\n"},
      {"10 A(I)=1:A=2", "  A_ARR(rt_ix(I, ubound(A_ARR, 1), 10)) = 1.0\n  A = 2.0\n"},
      {"10 DIM B$(N)", "  allocate(B_S(0:rt_dim(rt_cint(N, 10), 10)), source=rt_string_t(''))\n"},
      // Constant bounds need no look; a DIM that may find its array made looks.
      {"10 DIM C(5),D(5,5)",
       "  allocate(C(0:5), source=0.0)\n  allocate(D(0:5, 0:5), source=0.0)\n"},
      {"10 A(1)=1:DIM B(3)\n20 IF X THEN DIM A(3)",
       "  if (.not. allocated(A)) allocate(A(0:10), source=0.0)\n"
       "  A(rt_ix(1, ubound(A, 1), 10)) = 1.0\n  allocate(B(0:3), source=0.0)\n"
       "  ! 20 IF X THEN DIM A(3)\n  if (.not. rt_eq(X, 0.0)) then\n"
       "    if (allocated(A)) call rt_error('Duplicate Definition', 20)\n"},
      {"10 TRON", "  call rt_unsupported('TRON', 10)\n"},
      // Sound and the screen show nothing; graphics are refused on the text screen.
      {"10 SOUND 100,2: SCREEN 1: PSET (1,1)", "  call rt_screen(1, 10)\n  call rt_graphics(10)\n"},
      {"10 GOTO 99", "  call rt_error('Undefined line number', 10)\n"},
      {"10 PRINT \"A\"+1", "  call rt_error('Type mismatch', 10)\n"},
      // A used again after ERASE comes back at its implicit size.
      {"10 ERASE A:PRINT A(1)", "  if (.not. allocated(A)) allocate(A(0:10), source=0.0)\n"},
  };
  for (const Case& c : cases) {
    std::string fortran = emitted(c.basic);
    EXPECT_NE(fortran.find(c.fortran), std::string::npos) << c.basic << "\n---\n" << fortran;
  }
}

// The constructs, as a Fortran programmer writes them.
TEST(RunnableEmitter, ConstructsBecomeFortranConstructs) {
  struct Case {
    const char* basic;
    const char* body;  // the main program's statements, comments left out
  } cases[] = {
      {"10 FOR I=1 TO 3:PRINT I:NEXT I",
       "  I = 1.0\n  do while (I <= 3.0)\n    call rt_print_line(I)\n    I = I + 1.0\n  end do\n"},
      // Bounds not known: the limit kept, and a loop that does not run still steps.
      {"10 FOR I=N TO 1 STEP -2:NEXT I",
       "  I = N\n  if (I < 1.0) I = I - 2.0\n  do while (I >= 1.0)\n    I = I - 2.0\n  end do\n"},
      {"10 FOR I=1 TO N:NEXT I",
       "  I = 1.0\n  I_to = N\n  if (I > I_to) I = I + 1.0\n  do while (I <= I_to)\n"
       "    I = I + 1.0\n  end do\n"},
      {"10 WHILE X<3:X=X+1:WEND", "  do while (X < 3)\n    X = rt_in_range(X + 1)\n  end do\n"},
      // A jump forward over lines is a block IF, its test turned round.
      {"10 IF X>1 THEN 30\n20 PRINT\n30 END", "  if (X <= 1) call rt_print_line()\n"},
      // A jump back heads a DO; leaving it is an EXIT.
      {"10 X=X+1\n20 IF X<5 THEN 10\n30 PRINT X",
       "  do\n    X = rt_in_range(X + 1)\n    if (X >= 5) exit\n  end do\n  call "
       "rt_print_line(X)\n"},
      // ON ... GOTO: a case per line; 0 or past the list goes on with the next line.
      {"10 ON X GOTO 30,40\n20 PRINT 1\n30 PRINT 2\n40 END",
       "  to_40: block\n    select case (rt_on(rt_cint(X, 10), 10))\n    case (1)\n"
       "    case (2)\n      exit to_40\n    case default\n      call rt_print_line(1)\n"
       "    end select\n    call rt_print_line(2)\n  end block to_40\n"},
      {"10 GOSUB 100:ON X GOSUB 100,200,100:END\n100 PRINT 1:RETURN\n200 RETURN",
       "  call sub_100()\n  select case (rt_on(rt_cint(X, 10), 10))\n  case (1, 3)\n"
       "    call sub_100()\n  case (2)\n    call sub_200()\n  end select\n"},
  };
  for (const Case& c : cases) {
    std::string fortran = emitted(c.basic);
    EXPECT_EQ(body(fortran), c.body) << c.basic << "\n---\n" << fortran;
    EXPECT_EQ(fortran.find("goto"), std::string::npos) << c.basic;
  }
}

TEST(RunnableEmitter, SubroutinesAfterContains) {
  std::string fortran = emitted("10 GOSUB 100:END\n100 FOR I=1 TO 2:PRINT I:NEXT I:RETURN\n");
  EXPECT_NE(fortran.find("contains\n\n  ! 100\n  subroutine sub_100()\n    ! 100 FOR"),
            std::string::npos)
      << fortran;
  EXPECT_NE(fortran.find("    end do\n  end subroutine sub_100\n"), std::string::npos) << fortran;
}

// A unit that keeps gotos (two ways into the loop of 30-50, through a GOSUB kept on the stack)
// still writes a loop as a DO where nothing jumps into it; the loop of J is entered from 90.
TEST(RunnableEmitter, GotosKeptAroundDoLoops) {
  std::string fortran = emitted(
      "10 INPUT X\n20 IF X THEN 40\n30 GOSUB 100\n40 GOSUB 100\n50 IF X<3 THEN 30\n"
      "60 FOR I=1 TO 2: PRINT I: NEXT I\n62 FOR J=1 TO 2\n64 PRINT J: IF J=1 THEN 90\n"
      "66 NEXT J\n70 IF X=5 THEN 100\n80 END\n90 PRINT \"OUT\": GOTO 66\n100 X=X+1\n"
      "110 RETURN\n");
  for (const char* line :
       {"  goto 100\n",
        "60 continue\n  I = 1.0\n  do while (I <= 2.0)\n    call rt_print_line(I)\n"
        "    I = I + 1.0\n  end do\n",
        "  if (.not. rt_for(1, real(J, 8), real(2.0, 8), 1.0d0)) then\n"})
    EXPECT_NE(fortran.find(line), std::string::npos) << line << "\n---\n" << fortran;
}

// A loop kept on the stack (its STEP a variable) that a jump leaves open inside a DO: the DO's
// NEXT ends it, as the interpreter's NEXT I ends the loops above I.
TEST(RunnableEmitter, ADoLoopsNextEndsTheStackLoopsOpenedInIt) {
  std::string fortran =
      emitted("10 FOR I=1 TO 2\n20 FOR J=1 TO 3 STEP S\n30 IF J=2 THEN 50\n40 NEXT J\n50 NEXT I\n");
  for (const char* line : {"  I = 1.0\n  I_depth = rt_loop_depth()\n  do while (I <= 2.0)\n",
                           "    call rt_loop_drop(I_depth)\n    I = I + 1.0\n  end do\n"})
    EXPECT_NE(fortran.find(line), std::string::npos) << line << "\n---\n" << fortran;
}

// The dynamic form: loops and GOSUBs on the run-time stacks, jumps as gotos to labels at
// their targets, and no label that nothing jumps to.
TEST(RunnableEmitter, DynamicFormUsesTheStacksAndLabels) {
  std::string fortran =
      emitted("10 GOSUB 100\n20 FOR I=1 TO 2\n30 PRINT I\n40 NEXT I\n50 END\n100 RETURN\n", true);
  for (const char* line :
       {"  call rt_gosub(1)\n  goto 100\n", "20 continue\n",
        "  if (.not. rt_for(1, real(I, 8), real(2.0, 8), 1.0d0)) then\n", "  call rt_next(1, 40)\n",
        "  if (rt_for_again(1, real(I, 8))) goto 30\n",
        "100 continue\n  call rt_return_to(100)\n  goto 20\n"})
    EXPECT_NE(fortran.find(line), std::string::npos) << line << "\n---\n" << fortran;
  EXPECT_EQ(fortran.find("40 continue"), std::string::npos) << fortran;
}

// A program with an error trap: after each statement that can fail a check that goes to the
// handler ON ERROR GOTO named; RESUME NEXT goes on after the statement rt_resume names; a
// failed statement stores nothing; running off the end is "No RESUME" inside a handler.
TEST(RunnableEmitter, ErrorTrapsGoToTheirHandler) {
  std::string source =
      "10 ON ERROR GOTO 100\n20 X = 1 / 0: PRINT X\n30 END\n"
      "100 PRINT ERR; ERL: RESUME NEXT\n";
  std::string fortran = emitted(source, true);
  for (const char* line :
       {"  call rt_on_error(100)\n  if (rt_trap_taken(1, 10)) goto 65532\n",
        "  call rt_set(X, rt_in_range(rt_div(1.0, 0.0)))\n"
        "  if (rt_trap_taken(2, 20)) goto 65532\n65530 continue\n",
        "  select case (rt_resume(100))\n  case (1)\n    goto 20\n  case (2)\n    goto 65530\n",
        "  call rt_end_of_text(100)\n65532 continue\n  select case (rt_handler())\n"
        "  case (100)\n    goto 100\n  end select\n"})
    EXPECT_NE(fortran.find(line), std::string::npos) << line << "\n---\n" << fortran;
}

// A handler entered only by the trap and left by RESUME NEXT (or END, STOP) is a subroutine:
// each statement that can fail calls it when the trap took its error, and goes on as it would
// have; the program keeps its structure (its loops DOs, its GOSUB targets subroutines, a
// statement that cannot fail where it stands without a check).
TEST(RunnableEmitter, AHandlerLeftByResumeNextIsASubroutine) {
  std::string source =
      "10 ON ERROR GOTO 900\n20 FOR I = 1 TO 3: X = 1 / (I - 2): GOSUB 100: NEXT I\n"
      "30 IF X > 1 THEN PRINT \"BIG\" ELSE PRINT LOG(X)\n40 END\n"
      "100 PRINT X: RETURN\n"
      "900 PRINT \"[\"; ERR; ERL; \"]\"\n910 IF ERR = 11 THEN RESUME NEXT\n920 END\n";
  std::string fortran = emitted(source, false);
  for (const char* line :
       {"  call rt_on_error(900)\n  if (rt_trap_taken(1, 10)) call on_error_900()\n",
        "  do while (I <= 3.0)\n"
        "    call rt_set(X, rt_in_range(rt_div(1.0, I - 2)))\n"
        "    if (rt_trap_taken(3, 20)) call on_error_900()\n"
        "    call sub_100()\n    I = I + 1.0\n  end do\n",
        "  else\n    call rt_print_line(rt_log(X, 30))\n"
        "    if (rt_trap_taken(8, 30)) call on_error_900()\n  end if\n",
        "  subroutine sub_100()\n    ! 100 PRINT X: RETURN\n    call rt_print_line(X)\n"
        "    if (rt_trap_taken(10, 100)) call on_error_900()\n  end subroutine sub_100\n",
        "  subroutine on_error_900()\n",
        "    if (rt_err() == 11) then\n      call rt_resume_next(910)\n    else\n"
        "      ! 920 END\n      call rt_end()\n    end if\n  end subroutine on_error_900\n"})
    EXPECT_NE(fortran.find(line), std::string::npos) << line << "\n---\n" << fortran;
  EXPECT_EQ(fortran.find("goto"), std::string::npos) << fortran;
  EXPECT_EQ(fortran.find("rt_handler"), std::string::npos) << fortran;
}

// A choice that can fail (an IF's condition, a FOR's bounds) has one way more: the handler,
// then on after the statement, as RESUME NEXT goes there.
TEST(RunnableEmitter, AChoiceThatFailsGoesOnAfterItsStatement) {
  std::string source =
      "10 ON ERROR GOTO 900\n20 IF LOG(X) > 0 THEN PRINT 1 ELSE PRINT 2\n30 END\n"
      "900 RESUME NEXT\n"
      "950 RESUME NEXT\n";
  std::string fortran = emitted(source, false);
  const char* choice =
      "  select case (rt_trap_branch(rt_log(X, 20) > 0, 2, 20))\n  case (0)\n"
      "    call on_error_900()\n  case (1)\n    call rt_print_line(1)\n"
      "    if (rt_trap_taken(3, 20)) call on_error_900()\n  case default\n"
      "    call rt_print_line(2)\n    if (rt_trap_taken(4, 20)) call on_error_900()\n"
      "  end select\n";
  EXPECT_NE(fortran.find(choice), std::string::npos) << fortran;
  EXPECT_EQ(fortran.find("goto"), std::string::npos) << fortran;
}

// A handler without RESUME ends the program: the check alone, each way going on as it would,
// also after a line that stops with Syntax error (the statement after it is never reached).
TEST(RunnableEmitter, AHandlerThatEndsTheProgramIsOnlyCalled) {
  std::string source =
      "10 ON ERROR GOTO 100\n20 ERROR 5\n30 ERRO R 13\n40 IF LOG(X) THEN 20\n"
      "100 PRINT ERR\n";
  std::string fortran = emitted(source, false);
  for (const char* line :
       {"  call rt_error_code(5, 20)\n  if (rt_trap_taken(2, 20)) call on_error_100()\n"
        "  ! 30 ERRO R 13\n  call rt_error('Syntax error', 30)\n"
        "  if (rt_trap_taken(3, 30)) call on_error_100()\n",
        "    call rt_print_line(rt_err())\n    call rt_end_of_text(100)\n"})
    EXPECT_NE(fortran.find(line), std::string::npos) << line << "\n---\n" << fortran;
  EXPECT_EQ(fortran.find("goto"), std::string::npos) << fortran;
}

// A handler with RESUME [0]: each statement that can fail runs in a small loop, again for as
// long as the handler resumes it.
TEST(RunnableEmitter, AHandlerThatResumesRunsTheStatementAgain) {
  std::string source =
      "10 ON ERROR GOTO 900\n20 D = 0: Q = 10 / D: PRINT Q\n30 END\n"
      "900 IF ERR = 11 THEN D = 4: RESUME\n910 RESUME NEXT\n";
  std::string fortran = emitted(source, false);
  for (const char* line : {"  do\n    call rt_set(Q, rt_in_range(rt_div(10.0, D)))\n"
                           "    if (.not. rt_trap_taken(3, 20)) exit\n    call on_error_900()\n"
                           "    if (.not. rt_resumed_again()) exit\n  end do\n",
                           "    if (rt_err() == 11) then\n      call rt_set(D, 4.0)\n"
                           "      call rt_resume_again(900)\n    else\n      ! 910 RESUME NEXT\n"
                           "      call rt_resume_next(910)\n    end if\n"})
    EXPECT_NE(fortran.find(line), std::string::npos) << line << "\n---\n" << fortran;
  EXPECT_EQ(fortran.find("goto"), std::string::npos) << fortran;
}

// The structured form with the handler 900 as a subroutine, written without an internal error.
void expectWrittenWithTheHandlerCalled(const char* source) {
  std::string fortran;
  EXPECT_NO_THROW(fortran = emitted(source)) << source;
  EXPECT_NE(fortran.find("call on_error_900()"), std::string::npos) << source << fortran;
}

// With the handler called: a GOTO goes only where it jumps (it cannot fail), and after the
// handler a statement goes on in the copy it stands in, where a loop entered in its middle is
// written twice (the way on led to the first copy, out of a construct that was not open).
TEST(RunnableEmitter, AfterTheHandlerAStatementGoesOnInItsCopy) {
  EXPECT_NE(
      describeFlow(parseProgram("10 ON ERROR GOTO 900\n20 GOTO 40\n30 PRINT 1\n40 PRINT 2\n50 END\n"
                                "900 RESUME NEXT\n")
                       .program,
                   {})
          .find("  20 GOTO -> 40  "),
      std::string::npos);
  const char* sources[] = {
      "10 ON ERROR GOTO 900\n20 IF X THEN 40\n30 PRINT 1\n40 FOR J=1 TO 2\n50 PRINT 2\n"
      "60 IF Y<3 THEN Y=Y+1: GOTO 30\n70 END\n900 RESUME NEXT\n",
      // Found by the fuzz target: lines out of order, a NEXT without its FOR.
      "1N E\n0 ON ERROR GOTO 900 =1\n520 GOSUB 100\n53:FOR I=1 TO 9:PRINT\" \";:IF S-1THEN "
      "1014\n1\n"
      "1014T00\n1115NEXT:FOR I=1 TO 3:IF 1 THEN 1014\n900RESUME NEXT\n",
  };
  for (const char* source : sources) {
    std::string flow = describeFlow(parseProgram(source).program, {});
    EXPECT_NE(flow.find("statements copied to give each loop one entry"), std::string::npos)
        << source << flow;
    EXPECT_NE(flow.find("the trap's handler, called where it takes an error"), std::string::npos)
        << source << flow;
    expectWrittenWithTheHandlerCalled(source);
  }
}

// A DO's NEXT that can fail into the called handler goes to the loop's test, or on after it
// when the handler comes back (the way on was missing from the plan, and the layout met a
// way it did not know).
TEST(RunnableEmitter, ADoLoopsNextThatCanFailGoesOnAfterItAfterTheHandler) {
  const char* sources[] = {
      "10 FOR I=1 TO Y\n20 ON ERROR GOTO 900\n30 ERROR 5\n40 NEXT: GOSUB 10: GOTO 30\n"
      "900 PRINT \"E\"\n910 RESUME NEXT\n",
      // Found by the fuzz target.
      "0 FOR I=1 TO Y\n1 ON ERROR GOTO 900 RT\n310 PR\n530 NEXT: GOSUB 0: GOTO 310\n900 PRINT\n"
      "910 RESUME NEXT\n",
  };
  for (const char* source : sources) {
    std::string flow = describeFlow(parseProgram(source).program, {});
    EXPECT_NE(flow.find(": do, its loop is open wherever its NEXT is reached"), std::string::npos)
        << source << flow;
    EXPECT_NE(flow.find(" NEXT -> test "), std::string::npos) << source << flow;
    expectWrittenWithTheHandlerCalled(source);
  }
}

// Where the handler cannot be a subroutine, the program is written with the trap's jumps, and
// the plan says why.
TEST(RunnableEmitter, AHandlerThatIsNoSubroutineIsJumpedTo) {
  const struct {
    const char* source;
    const char* why;
  } rows[] = {
      {"10 ON ERROR GOTO 100\n20 ERROR 5\n30 PRINT 1\n100 RESUME 30\n", "RESUME to a line"},
      {"10 ON ERROR GOTO 100\n20 ERROR 5\n100 PRINT ERR: RESUME NEXT\n",
       "runs on into it at 100 without an error"},
      {"10 ON ERROR GOTO 100\n20 ON ERROR GOTO 200\n30 END\n100 RESUME NEXT\n200 RESUME NEXT\n",
       "more than one handler"},
      {"10 ON ERROR GOTO 100\n20 ON X GOTO 30\n30 END\n100 RESUME NEXT\n",
       "line 20 that can fail chooses where the program goes on by a list"},
      {"10 ON ERROR GOTO 100\n20 IF LOG(X) THEN PRINT 1\n30 END\n100 RESUME\n",
       "the handler may RESUME it"},
      {"10 ON ERROR GOTO 100\n20 GOSUB 30: END\n30 RETURN\n100 GOTO 20\n", "holds a GOSUB"},
  };
  for (const auto& row : rows) {
    std::string flow = describeFlow(parseProgram(row.source).program, {});
    EXPECT_NE(flow.find("the program arms an error trap: its handler is entered from every"),
              std::string::npos)
        << row.source << flow;
    EXPECT_NE(flow.find("the handler is no subroutine"), std::string::npos) << row.source << flow;
    EXPECT_NE(flow.find(row.why), std::string::npos) << row.source << flow;
    EXPECT_NE(emitted(row.source, false).find("select case (rt_handler())"), std::string::npos)
        << row.source;
  }
}

// ON ERROR GOTO a line with no statement: the run-time gives back the line the trap names,
// and the handler goes on with the next line that has one, or ends the program.
TEST(RunnableEmitter, TrapToALineWithNoStatement) {
  struct Case {
    const char* source;
    const char* dispatch;
  } cases[] = {
      {"10 ON ERROR GOTO 900\n20 ERROR 5\n900\n910 PRINT ERR\n",
       "  select case (rt_handler())\n  case (900)\n    goto 910\n  end select\n"},
      {"10 ON ERROR GOTO 900\n20 ERROR 5\n900\n",
       "  select case (rt_handler())\n  case (900)\n  end select\n"},
      {"10 ON ERROR GOTO 900\n15 ON ERROR GOTO 910\n20 ERROR 5\n900\n910 PRINT ERR\n",
       "  case (900)\n    goto 910\n  case (910)\n    goto 910\n  end select\n"},
  };
  for (const Case& c : cases) {
    std::string fortran = emitted(c.source, true);
    EXPECT_NE(fortran.find(c.dispatch), std::string::npos) << c.source << "\n---\n" << fortran;
    // The structured form too: a handler that is no statement is no subroutine.
    fortran = emitted(c.source);
    EXPECT_NE(fortran.find("call rt_on_error(900)"), std::string::npos) << c.source << "\n---\n"
                                                                        << fortran;
  }
  EXPECT_NE(describeFlow(parseProgram("1 ON ERROR GOTO 900\n900\n").program, {})
                .find("no statement follows its line"),
            std::string::npos);
}

// A test whose one way ends the program at its last statement, where going on ends it too:
// only the other way is written (an empty `if (...)` was written, and read past a list).
TEST(RunnableEmitter, ATestAtTheEndWritesOnlyTheWayThatJumps) {
  struct Case {
    const char* source;
    const char* test;  // the test's line, or "" for none
  } cases[] = {
      {"5 IF Z THEN\n", ""},
      {"1 RUN\n5 IF Z THEN\n", ""},
      {"1 RUN\n5 IF Z THEN 1\n", "if (rt_eq(Z, 0.0)) call rt_end()"},
      {"1 RUN\n5 IF Z THEN ELSE 1\n", "if (.not. rt_eq(Z, 0.0)) call rt_end()"},
  };
  for (const Case& c : cases) {
    for (bool dynamic : {false, true}) {
      std::string main = body(emitted(c.source, dynamic));
      SCOPED_TRACE(std::string(c.source) + (dynamic ? " (dynamic)" : "") + "\n---\n" + main);
      if (*c.test != '\0') {
        EXPECT_NE(main.find(c.test), std::string::npos);
      }
      for (std::size_t at = main.find("if ("); at != std::string::npos;
           at = main.find("if (", at + 1)) {
        std::size_t end = main.find('\n', at);
        EXPECT_NE(main[end - 1], ' ') << "an empty test at " << main.substr(at, end - at);
      }
    }
  }
}

// Subroutines that call each other from everywhere: the stacks are followed only so far, and
// the program is written as the interpreter runs it, without its structure.
TEST(RunnableEmitter, CallsFromEverywhereAreFollowedOnlySoFar) {
  std::string source = "10 GOSUB 100: END\n";
  std::string calls = " GOSUB 100,110,120,130,140,150,160,170,180,190: RETURN\n";
  for (int line = 100; line < 200; line += 10) source += std::to_string(line) + " ON X" + calls;
  std::string flow = describeFlow(parseProgram(source).program, {});
  EXPECT_NE(flow.find("paths not all followed: too many GOSUB stacks to follow"), std::string::npos)
      << flow;
  std::string fortran = emitted(source);
  EXPECT_NE(fortran.find("call rt_gosub("), std::string::npos) << fortran;
}

// A small program whose every statement can fail into one of two handlers (so that neither
// is a subroutine) resuming after each of them, in nested loops and from subroutines that call
// each other: few GOSUB stacks, but the loops known at each statement change again and again;
// the ways are followed only so far.
TEST(RunnableEmitter, TrapsResumedEverywhereAreFollowedOnlySoFar) {
  std::string source =
      "5 ON ERROR GOTO 950\n"
      "10 ON ERROR GOTO 900\n"
      "20 FOR I=1 TO 2: X=1/Y: FOR J=1 TO 2: X=1/Y: FOR K=1 TO 2: X=1/Y: FOR L=1 TO 2: X=1/Y: "
      "FOR M=1 TO 2: X=1/Y\n"
      "30 X=1/Y: GOSUB 130: GOSUB 140\n"
      "40 NEXT M: NEXT L: NEXT K: NEXT J: NEXT I\n"
      "50 END\n"
      "130 X=1/Y: GOSUB 130: GOSUB 140: RETURN\n"
      "140 X=1/Y: GOSUB 130: RETURN\n"
      "900 RESUME NEXT\n"
      "950 RESUME NEXT\n";
  std::string flow = describeFlow(parseProgram(source).program, {});
  EXPECT_NE(flow.find("paths not all followed: too many ways to follow"), std::string::npos)
      << flow;
  std::string fortran = emitted(source);
  EXPECT_NE(fortran.find("call rt_gosub("), std::string::npos) << fortran;
}

// Labels stay within Fortran's five digits, however many return points there are.
TEST(RunnableEmitter, LabelsFitFiveDigits) {
  std::string source;
  for (int line = 1; line <= 36000; ++line) source += std::to_string(line) + " GOSUB 65000\n";
  source += "65000 RETURN\n";
  std::string fortran = emitted(source, true);
  for (std::size_t at = fortran.find('\n'); at != std::string::npos;
       at = fortran.find('\n', at + 1)) {
    std::size_t digits = 0;
    while (at + 1 + digits < fortran.size() &&
           std::isdigit(static_cast<unsigned char>(fortran[at + 1 + digits])))
      ++digits;
    ASSERT_LE(digits, 5u) << fortran.substr(at + 1, 20);
  }
}

TEST(RunnableEmitter, TextsBecomeCharacterLiterals) {
  struct Case {
    const char* text;
    const char* literal;
  } cases[] = {
      {"", "''"},
      {"IT'S", "'IT''S'"},
      {"\aRING", "achar(7) // 'RING'"},
      {"A\xe9", "'A' // achar(233)"},
  };
  for (const Case& c : cases) EXPECT_EQ(quote(c.text), c.literal) << c.text;
}

TEST(RunnableEmitter, LongLinesAreContinued) {
  std::string line = "  call rt_put_str('" + std::string(300, 'X') + "')";
  std::string wrapped = wrapFortranLine(line);
  std::size_t start = 0;
  while (start < wrapped.size()) {
    std::size_t end = wrapped.find('\n', start);
    if (end == std::string::npos) end = wrapped.size();
    EXPECT_LE(end - start, 132u);
    start = end + 1;
  }
  std::string joined;
  for (std::size_t i = 0; i < wrapped.size(); ++i) {
    if (wrapped.compare(i, 3, "&\n&") == 0) {
      i += 2;
      continue;
    }
    joined += wrapped[i];
  }
  EXPECT_EQ(joined, line);
}

// Names the translation makes up hold a single '_'; a BASIC name's dots become "__".
TEST(RunnableEmitter, NamesNeverMeet) {
  std::string fortran = emitted(
      "10 A.S=1:A$=\"S\":A.I=2:A%=3:A.D=4:A#=5:A.ARR=6:A(1)=7:A=1:RT.START=8:A.=9:REAL=1\n"
      "20 DO=1:PROG=2\n");
  std::string declarations = fortran.substr(0, fortran.find("call rt_start"));
  for (const char* name : {"A__S", "A_S", "A__I", "A_I", "A__D", "A_D", "A__ARR", "A_ARR", "A",
                           "RT__START", "A__", "REAL_V", "DO_V", "PROG_V"})
    EXPECT_TRUE(std::regex_search(declarations,
                                  std::regex(std::string("(:: |, )") + name + "( = |\\(|,|\n)")))
        << name << "\n---\n"
        << fortran;
  // A parameter named twice that the body does not use, which the interpreter takes: the
  // function's arguments stay apart (the fuzz target found "function FNB(P, P)").
  std::string twice = emitted("10 DEF FNB(P,P)=1\n20 PRINT FNB(1,2)\n");
  EXPECT_NE(twice.find("function FNB(P, fn_unused)"), std::string::npos) << twice;
}

// A DEF takes effect when its line runs. A call that its function's only DEF surely comes
// before names the function itself; a call that may come first, or of a function defined
// again, goes through the choice of the DEF that ran last.
TEST(RunnableEmitter, UserFunctionsChooseTheirDefOnlyWhereTheyMust) {
  struct Case {
    const char* basic;
    const char* call;  // what the call of FNA is written as
  } cases[] = {
      {"10 DEF FNA(X)=X+1\n20 GOSUB 100\n30 END\n100 PRINT FNA(1): RETURN\n", "FNA(1.0)"},
      {"10 GOTO 30\n20 DEF FNA(X)=X+1\n30 PRINT FNA(1)\n", "FNA_call(1.0, 30)"},
      {"10 DEF FNA(X)=X+1\n20 PRINT FNA(1)\n30 DEF FNA(X)=X+2\n", "FNA_call(1.0, 20)"},
      {"10 DEF FNA(X)=X+1\n20 PRINT FNA(1)\n30 CLEAR: PRINT FNA(1)\n", "FNA_call(1.0, 30)"},
      // Another DEF with other arguments: the last DEF is the function, as before.
      {"10 DEF FNA(X)=X+1\n20 PRINT FNA(1,2)\n30 DEF FNA(X,Y)=X+Y\n", "FNA_2(1.0, 2.0)"},
  };
  for (const Case& c : cases) {
    std::string fortran = emitted(c.basic);
    EXPECT_NE(fortran.find(c.call), std::string::npos) << c.basic << "\n---\n" << fortran;
    bool chooses = std::string(c.call).find("_call") != std::string::npos;
    EXPECT_EQ(fortran.find("FNA_which") != std::string::npos, chooses) << c.basic;
  }
}

// "LINE: error: message" for each diagnostic of the translation of `source`.
std::vector<std::string> reports(const Translation& t) {
  std::vector<std::string> out;
  for (const Diagnostic& d : t.diagnostics)
    out.push_back(std::to_string(d.physical) +
                  (d.severity == Diagnostic::Severity::kError ? ": error: " : ": warning: ") +
                  d.message);
  return out;
}

TEST(RunnableEmitter, RefusedAtTheirLine) {
  struct Case {
    const char* basic;
    const char* report;
  } cases[] = {
      {"10 A(1)=5\n20 PRINT A(1,2)\n",
       "2: error: array A is used with 1 subscripts elsewhere and 2 here"},
      {"10 DIM B(3,3):ERASE B:DIM B(1)\n",
       "1: error: array B is used with 2 subscripts elsewhere and 1 here"},
      {"10 DEF FNA(X,X)=X\n", "1: error: syntax error: parameter X named twice"},
      {"10 PRINT FNQ(1)\n", "1: error: undefined user function FNQ"},
      {"10 GOSUB 99\n", "1: error: undefined line number 99"},
  };
  for (const Case& c : cases) {
    Translation t = translateSource(c.basic, "P");
    EXPECT_TRUE(t.failed) << c.basic;
    std::vector<std::string> said = reports(t);
    EXPECT_NE(std::find(said.begin(), said.end(), c.report), said.end())
        << c.basic << " wants " << c.report << "\n"
        << (said.empty() ? "" : said[0]);
  }
}

// A statement refused at translation is said once, though the translation writes it more
// than once (its fate, then its code).
TEST(RunnableEmitter, ARefusedStatementIsSaidOnce) {
  for (const char* basic : {"10 DIM B(3,3):ERASE B:DIM B(1)\n", "10 A(1)=5:PRINT A(1,2)\n"}) {
    Translation t = translateSource(basic, "P");
    EXPECT_EQ(reports(t).size(), 1u) << basic << (reports(t).empty() ? "" : reports(t)[0]);
  }
}

// A function's body is written more than once while the translation learns which functions
// need the line number; its faults are said once, at the line of its DEF.
TEST(RunnableTranslation, AFunctionBodysFaultIsSaidOnceAtItsDef) {
  Translation t = translateSource("10 PRINT 1\n20 DEF FNA(X)=FND(X)\n30 PRINT FNA(2)\n", "P");
  EXPECT_EQ(reports(t), (std::vector<std::string>{"2: error: undefined user function FND"}));
}

TEST(RunnableTranslation, DiagnosticsCarryThePhysicalLine) {
  Translation t = translateSource("10 PRINT 1\n\n20 TRON\n30 FOR\n", "PROG");
  EXPECT_EQ(reports(t),
            (std::vector<std::string>{
                "3: warning: TRON is not supported",
                "4: error: syntax error: expected a variable, found the end of the line"}));
  EXPECT_TRUE(t.failed);
  EXPECT_NE(t.program.find("program PROG"), std::string::npos);
}

// The same program gives the same bytes, and a line given twice is the later one, with its
// own diagnostics only.
TEST(RunnableTranslation, ALineGivenAgainReplacesTheFirstAndItsFaults) {
  Translation t = translateSource("10 PRINT (\n10 PRINT 1\n", "P");
  EXPECT_FALSE(t.failed);
  EXPECT_EQ(reports(t), (std::vector<std::string>{
                            "2: warning: line 10 given again: it replaces the one before, as in "
                            "the interpreter"}));
  EXPECT_EQ(t.program, translateSource("10 PRINT (\n10 PRINT 1\n", "P").program);
}

}  // namespace
}  // namespace transbas::runnable
