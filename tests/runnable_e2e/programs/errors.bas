10 REM Run-time errors: division by zero goes on, a bad subscript ends the program
20 PRINT 1 / 0
30 X = 5: Y = 0: PRINT X / Y; "GOES ON"
40 PRINT -1 / 0
50 DIM A(5): A(5) = 1: PRINT A(5)
60 I = 6: A(I) = 2
70 PRINT "NOT REACHED"
