10 REM A handler that runs the statement that failed again (RESUME) or goes on after it
20 REM (RESUME NEXT): the divisor mended, the file made, a subroutine's error resumed in it
30 ON ERROR GOTO 900
40 D = 0: Q = 10 / D: PRINT "Q"; Q
50 OPEN "I", #1, "MADE.TXT": LINE INPUT #1, L$: PRINT L$: CLOSE #1
60 FOR I = 1 TO 3: GOSUB 200: NEXT I
70 KILL "MADE.TXT"
80 END
200 X = SQR(I - 2): PRINT "X"; X: RETURN
900 PRINT "[ERROR"; ERR; "IN"; ERL; "]"
910 IF ERR = 11 THEN D = 4: RESUME
920 IF ERR = 53 THEN OPEN "O", #1, "MADE.TXT": PRINT #1, "MADE": CLOSE #1: RESUME
930 RESUME NEXT
