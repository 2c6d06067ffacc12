10 REM NEXT without its loop open, under a handler that resumes after it: the NEXT steps
20 REM nothing and closes no other loop. The loop is also entered again by GOSUB.
30 FOR I = 1 TO 2
40 ON ERROR GOTO 900
50 PRINT "A"; I
60 NEXT: IF K < 2 THEN K = K + 1: GOSUB 30: GOTO 50
70 IF L < 1 THEN L = 1: GOTO 50
80 PRINT "END"; I; K; L: END
900 PRINT "E"; ERR; ERL
910 RESUME NEXT
