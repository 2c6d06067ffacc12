10 REM TAB and SPC of numbers past the screen's width and of negative numbers
20 FOR I = 1 TO 12: READ N: PRINT "X"; TAB(N); "Y"; POS(0); N: NEXT
30 DATA 5, 85, 160, 161, 255, 0, -1, -14, -15, -80, -100, -300.4
40 PRINT "A"; SPC(-3); "B"; SPC(81); "C"; SPC(100); "D"
50 PRINT TAB(20); "T"; TAB(10); "U"
