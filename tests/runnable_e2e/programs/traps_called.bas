10 REM A handler entered only by the trap and left by RESUME NEXT or END: errors in a loop,
20 REM in a subroutine and in an IF's branch, the failed store undone, then an END in it
30 ON ERROR GOTO 900
40 FOR I = 1 TO 3: X = 1 / (I - 2): GOSUB 200: NEXT I
50 IF X > 0 THEN PRINT "LOG"; LOG(-X) ELSE PRINT "NONE"
60 Z = 5: Z = SQR(-1): PRINT "Z KEPT"; Z
70 ERROR 7
80 END
200 PRINT "X"; X: RETURN
900 PRINT "[ERROR"; ERR; "IN"; ERL; "]"
910 IF ERR <> 7 THEN RESUME NEXT
920 PRINT "THE END IN THE HANDLER"
930 END
