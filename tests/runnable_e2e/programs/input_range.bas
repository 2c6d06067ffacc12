10 REM Answers next to the end of the range: a double keeps what is beyond the largest
20 REM single, a single beyond it is "Overflow" and the largest single
30 FOR I = 1 TO 3
40 INPUT "DOUBLE"; A#: PRINT A#
50 NEXT I
60 INPUT "SINGLE"; A: PRINT A
70 INPUT "BOTH"; A, A#: PRINT A; A#
