10 REM Answers next to the end of the range: a double keeps what is beyond the largest
20 REM single, a single beyond it is "Overflow" and the largest single
30 FOR I = 1 TO 3
40 INPUT "DOUBLE"; A#: PRINT A#
50 NEXT I
60 INPUT "SINGLE"; A: PRINT A
70 INPUT "BOTH"; A, A#: PRINT A; A#
80 REM An answer of eight digits is read as a double: beyond the double's range
90 REM "Overflow", then beyond the single's range "Overflow" again
100 FOR I = 1 TO 4
110 INPUT "SINGLE"; A: PRINT A
120 NEXT I
130 REM A short answer is read as a single, also for a double
140 FOR I = 1 TO 4
150 INPUT "DOUBLE"; A#: PRINT A#
160 NEXT I
170 REM The largest single is 2^127 less a unit of its last bit: 1.701412E+38 is beyond it
180 X = 1.701412E+38: Y = 1.7014117E+38: PRINT X; Y; -Y; X = Y
190 INPUT "INTEGER"; A%: PRINT A%
