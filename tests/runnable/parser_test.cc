// The runnable front end: how lines are cut into tokens and read into the program model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runnable/lexer.h"
#include "runnable/parser.h"

namespace transbas::runnable {
namespace {

std::string parsed(const std::string& line) {
  std::string error;
  std::vector<Stmt> stmts = parseLine(line, &error);
  return error.empty() ? dump(stmts) : "error: " + error;
}

// A keyword is a whole word, as the interpreter reads it: glued to a name or a number after
// it, it is part of a name (the interpreter then stops with "Syntax error" on most lines).
TEST(RunnableParser, KeywordsAreWholeWords) {
  struct Case {
    const char* line;
    const char* model;
  } cases[] = {
      {"FOR I=1 TO N", "FOR I = 1% N"},
      {"FOR I=1 TO 9STEP 2", "FOR I = 1% 9% 2%"},
      {"IF N>5THEN 30", "IF (> N 5%) THEN {GOTO 30}"},
      {"IF(X)THEN PRINT\"Y\"ELSE PRINT\"N\"", "IF X THEN {PRINT \"Y\"} ELSE {PRINT \"N\"}"},
      {"PRINT 2XOR 2", "PRINT (XOR 2% 2%)"},
      {"PRINT 2MOD3", "PRINT 2% MOD3"},
      {"PRINT X OR2", "PRINT X OR2"},
      {"GO TO 20", "GOTO 20"},
      {"GO  SUB 20", "GOSUB 20"},
      {"GO=5", "LET GO = 5%"},
      {"X=FNORD", "LET X = (FNORD)"},
      {"SCORE=TOTAL+ORIGINAL", "LET SCORE = (+ TOTAL ORIGINAL)"},
      {"FORM=2", "LET FORM = 2%"},
      {"PRINTX=0", "LET PRINTX = 0%"},
      // After an assignment (also SWAP, READ, DIM) a THEN goes on as a colon would.
      {"IFX=1THEN PRINT 5", "LET IFX = 1% : PRINT 5%"},
      {"? \"HI\"", "PRINT \"HI\""},
      {"x=a$", "LET X = A$"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.line), c.model) << c.line;
}

// Where a line fails at a word that begins with a keyword, the fault names the word.
TEST(RunnableParser, LinesFailingAtGluedKeywordsNameTheWord) {
  struct Case {
    const char* line;
    const char* glued;
  } cases[] = {
      {"FORI=1TO9", "TO9"},     {"FOR I=1 TOQ1", "TOQ1"},
      {"GOSUB105", "GOSUB105"}, {"REMARKABLE PROGRAM", "REMARKABLE"},
      {"GOTO20", "GOTO20"},     {"IF 1 THEN40", "THEN40"},
      {"X=1 THEN 30", ""},      {"FOR I=1", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    std::string glued;
    std::vector<Stmt> stmts = parseLine(c.line, &error, &glued);
    EXPECT_FALSE(error.empty()) << c.line;
    EXPECT_EQ(glued, c.glued) << c.line;
    EXPECT_TRUE(stmts.back().is<SyntaxError>()) << c.line;
  }
  ParsedProgram p = parseProgram("10 PRINT 1\n20 GOSUB105\n");
  ASSERT_EQ(p.diagnostics.size(), 1u);
  EXPECT_EQ(p.diagnostics[0].severity, Diagnostic::Severity::kWarning);
}

TEST(RunnableParser, PrecedenceAndTypes) {
  struct Case {
    const char* line;
    const char* model;
  } cases[] = {
      {"X=-2^2", "LET X = (- (^ 2% 2%))"},
      {"X=2^-1", "LET X = (^ 2% (- 1%))"},
      {"X=A+B*C-D/E", "LET X = (- (+ A (* B C)) (/ D E))"},
      {"X=A MOD B\\C", "LET X = (MOD A (\\ B C))"},
      {"X=NOT A=B AND C", "LET X = (AND (NOT (= A B)) C)"},
      {"X=A OR B AND C XOR D", "LET X = (XOR (OR A (AND B C)) D)"},
      {"X=A IMP B EQV C", "LET X = (IMP A (EQV B C))"},
      {"X=1.5+40000+3.14159265+2#+1E3+&H1F",
       "LET X = (+ (+ (+ (+ (+ 1.5! 40000!) 3.14159265#) 2#) 1E3!) 31%)"},
      {"A%(I,J)=LEFT$(B$,2)", "LET ([] A% I J) = (LEFT$ B$ 2%)"},
      {"X=RND*FNA(2)", "LET X = (* (RND) (FNA 2%))"},
      {"IF A<>B THEN PRINT 1 ELSE IF C THEN 20 ELSE 30",
       "IF (<> A B) THEN {PRINT 1%} ELSE {IF C THEN {GOTO 20} ELSE {GOTO 30}}"},
      {"IF X THEN A=1:B=2 ELSE C=3:D=4",
       "IF X THEN {LET A = 1% : LET B = 2%} ELSE {LET C = 3% : LET D = 4%}"},
      {"INPUT \"NAME\";A$,B", "INPUT 'NAME' ? A$ B"},
      {"INPUT \"NAME\",A$", "INPUT 'NAME' A$"},
      {"INPUT;A", "INPUT ? same-line A"},
      {"LINE INPUT;\"N\";A$", "LINE-INPUT 'N' same-line A$"},
      {"ON X GOSUB 10,20,30", "ON-GOSUB X 10 20 30"},
      {"DATA 1, \"A,B\" , C D ,", "DATA <1> <A,B> <C D> <>"},
      {"NEXT I,J", "NEXT I J"},
      {"DEF FNA(X)=X*2", "DEF 'FNA' X = (* X 2%)"},
      {"DEFINT I-K", "DEFTYPE % I-K"},
      {"DEFDBL A-C,X,Z", "DEFTYPE # A-C X Z"},
      {"LPRINT USING \"##\";X", "PRINT lprint using \"##\" X"},
      {"SCREEN 1:PRINT", "DEVICE 'SCREEN' 1% : PRINT"},
      {"LINE (1,1)-(10,10),1,BF:LINE -(2,2)", "DEVICE 'LINE' : DEVICE 'LINE'"},
      {"VIEW PRINT 1 TO 24:VIEW (1,1)-(9,9)", "DEVICE 'VIEW PRINT' : DEVICE 'VIEW'"},
      {"PUT (0,0),P%,PSET:PUT #1", "DEVICE 'PUT' : GET-PUT put #1%"},
      {"KEY OFF:PALETTE 1,2:DEF SEG=0", "DEVICE 'KEY' : DEVICE 'PALETTE' 1% 2% : DEVICE 'DEF SEG'"},
      // The arguments whose ranges are checked are kept, those left out too (by their places);
      // the other forms pass them over.
      {"COLOR ,1:WIDTH 40:WIDTH #1,80:WIDTH LPRINT 80:KEY(1) ON",
       "DEVICE 'COLOR' 1% : DEVICE 'WIDTH' 40% : DEVICE 'WIDTH' : DEVICE 'WIDTH' : DEVICE 'KEY'"},
      {"PRINT X ' SHOW IT", "PRINT X : REM ' SHOW IT'"},
      {"IF X THEN 20 ' ON", "IF X THEN {GOTO 20} : REM ' ON'"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.line), c.model) << c.line;
}

// The file statements, the # of a file number written or not.
TEST(RunnableParser, FileStatements) {
  struct Case {
    const char* line;
    const char* model;
  } cases[] = {
      {"OPEN \"O\",#1,\"F.TXT\"", "OPEN \"O\" #1% \"F.TXT\""},
      {"OPEN \"R\",2,F$,20", "OPEN \"R\" #2% F$ 20%"},
      {"OPEN \"F\" FOR APPEND AS #3", "OPEN \"A\" #3% \"F\""},
      {"OPEN F$ AS 1 LEN=20", "OPEN \"R\" #1% F$ 20%"},
      {"OPEN \"F\" FOR INPUT AS 1:CLOSE", "OPEN \"I\" #1% \"F\" : CLOSE"},
      {"CLOSE #1,2", "CLOSE #1% #2%"},
      {"PRINT #1,A;B$", "PRINT #1% A ; B$"},
      {"PRINT#1,USING \"##\";X", "PRINT #1% using \"##\" X"},
      {"WRITE #2,A,\"B\"", "WRITE #2% A \"B\""},
      {"WRITE", "WRITE"},
      {"INPUT #1,A,B$", "INPUT #1% A B$"},
      {"LINE INPUT #1,L$", "LINE-INPUT #1% L$"},
      {"X$=INPUT$(5,#1)+INPUT$(2,1)+INPUT$(1)",
       "LET X$ = (+ (+ (INPUT$ 5% 1%) (INPUT$ 2% 1%)) (INPUT$ 1%))"},
      {"X=EOF(1)+LOF(1)+LOC(1)", "LET X = (+ (+ (EOF 1%) (LOF 1%)) (LOC 1%))"},
      {"KILL \"A\":NAME \"A\" AS \"B\"", "KILL \"A\" : NAME \"A\" \"B\""},
      {"FIELD #1,5 AS N$,2 AS I$", "FIELD #1% 5% N$ 2% I$"},
      {"GET #1,3:PUT 1", "GET-PUT get #1% 3% : GET-PUT put #1%"},
      {"LSET N$=\"A\":RSET A$(2)=B$",
       "LSET-RSET left N$ = \"A\" : LSET-RSET right ([] A$ 2%) = B$"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.line), c.model) << c.line;
}

TEST(RunnableParser, SyntaxErrorsNameWhatWasExpected) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"FOR I=1", "error: expected TO, found the end of the line"},
      {"IF X 20", "error: expected THEN or GOTO, found '20'"},
      {"X=(1+2", "error: expected ')', found the end of the line"},
      {"GOTO X", "error: expected a line number, found 'X'"},
      {"X=LEFT$(A$)", "error: LEFT$ takes 2 arguments, not 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.line), c.message) << c.line;
}

// The interpreter runs the statements before a faulty one, then stops with "Syntax error".
TEST(RunnableParser, StatementsBeforeASyntaxErrorStay) {
  std::string error;
  std::vector<Stmt> stmts = parseLine("PRINT 1:X=:PRINT 2", &error);
  EXPECT_EQ(error, "expected an expression, found ':'");
  EXPECT_EQ(dump(stmts), "PRINT 1% : SYNTAX-ERROR 'expected an expression, found ':''");
}

TEST(RunnableParser, ProgramLinesSortedAndFaultsReportedWithTheirPhysicalLine) {
  ParsedProgram p = parseProgram("20 PRINT (\r\n\r\n10 PRINT 1\r\n30 FOR\n20 PRINT 3\n");
  ASSERT_EQ(p.program.lines.size(), 3u);
  EXPECT_EQ(p.program.lines[0].number, 10);
  // The later line 20 replaces the first, and its fault with it.
  EXPECT_EQ(dump(p.program.lines[1].stmts), "PRINT 3%");
  EXPECT_EQ(p.program.lines[1].physical, 5);
  ASSERT_EQ(p.diagnostics.size(), 2u);
  EXPECT_EQ(p.diagnostics[0].physical, 4);
  EXPECT_EQ(p.diagnostics[0].message,
            "syntax error: expected a variable, found the end of the line");
  EXPECT_EQ(p.diagnostics[1].physical, 5);
  EXPECT_EQ(p.diagnostics[1].severity, Diagnostic::Severity::kWarning);
  EXPECT_EQ(dump(p.program.lines[2].stmts),
            "SYNTAX-ERROR 'expected a variable, found the end of the line'");
  EXPECT_FALSE(p.program.directStatement);
}

// The interpreter loads a file up to its first line without a number, says so, and runs
// what it has.
TEST(RunnableParser, ALineWithoutNumberEndsTheProgram) {
  ParsedProgram p = parseProgram("10 PRINT 1\nPRINT 2\n20 PRINT 3\n");
  ASSERT_EQ(p.program.lines.size(), 1u);
  EXPECT_TRUE(p.program.directStatement);
  ASSERT_EQ(p.diagnostics.size(), 1u);
  EXPECT_EQ(p.diagnostics[0].physical, 2);
}

}  // namespace
}  // namespace transbas::runnable
