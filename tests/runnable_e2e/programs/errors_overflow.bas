10 REM An integer out of range ends the program; a single out of range goes on
20 X = 1E+38 * 10: PRINT X
30 PRINT "STILL RUNNING"
40 A% = 32767: PRINT A%
50 A% = 40000
60 PRINT "NOT REACHED"
