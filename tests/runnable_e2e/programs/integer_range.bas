10 REM + - * of integers go on as a single past the 16-bit range; only keeping it fails
20 A% = 300: B% = -32767: PRINT A% * A%; A% * A% * A% * A%; 32767 + 1; B% - 1; B% - 2
30 PRINT 255 * 255 * 255 * 255; 20000 + 20000; 2 * 16384 - 1; (A% + A%) \ 7 MOD 4
40 C = A% * A% / 7: D# = A% * A% * A%: PRINT C; D#; A% + A% - A%
50 B% = B% - 1: PRINT B%
60 B% = B% - 1
70 PRINT "NOT REACHED"
