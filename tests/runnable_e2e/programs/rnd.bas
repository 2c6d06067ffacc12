10 REM The generator's sequence from the start, RND(0), and restarts from negative numbers
20 FOR I = 1 TO 8: PRINT RND(1);: NEXT: PRINT
30 PRINT RND(0); RND(0)
40 PRINT RND(-1); RND(1); RND(1)
50 PRINT RND(-1); RND(1); RND(1)
60 PRINT RND(-7.5); RND(1)
70 FOR I = 1 TO 10: PRINT INT(6 * RND(1) + 1);: NEXT: PRINT
80 X = RND(-3): FOR I = 1 TO 5: PRINT INT(100 * RND(5));: NEXT: PRINT
