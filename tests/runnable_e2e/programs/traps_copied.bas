10 REM A loop entered in its middle by a test that can fail, so that part of it is written
20 REM twice; in both copies a FOR without its NEXT fails into the handler, whose RESUME
30 REM NEXT goes on in that copy
40 ON ERROR GOTO 900
50 IF 1 - Y THEN 70
60 PRINT "A";
70 PRINT "B";: FOR J = 1 TO 2
80 PRINT "C"
90 IF Y < 3 THEN Y = Y + 1: GOTO 60
100 END
900 PRINT "E"; ERR; ERL;: RESUME NEXT
