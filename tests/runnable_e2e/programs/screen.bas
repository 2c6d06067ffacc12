10 REM Long lines break at 80 columns; TAB and commas past the edge
20 FOR I = 1 TO 30: PRINT I;: NEXT: PRINT
30 FOR I = 1 TO 8: PRINT "COLUMN", I,: NEXT: PRINT
40 PRINT STRING$(79, "-"); "X"; "Y"
50 PRINT TAB(75); "ABCDEFGHIJ"
60 PRINT "END"
