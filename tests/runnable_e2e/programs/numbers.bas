10 REM Numbers as PRINT and STR$ show them, singles and doubles at many magnitudes
20 PRINT 1/3; 2/3; 1/7; -1E-05; 1E+20; 2^100
30 A = 1: FOR I = 1 TO 9: PRINT A;: A = A * 10: NEXT I: PRINT
40 A = 1: FOR I = 1 TO 9: PRINT A;: A = A / 10: NEXT I: PRINT
50 A = 1.234567: FOR I = 1 TO 9: PRINT A;: A = A * 10: NEXT I: PRINT
60 A# = 1: FOR I = 1 TO 9: PRINT A#;: A# = A# * 100: NEXT I: PRINT
70 A# = 1: FOR I = 1 TO 9: PRINT A#;: A# = A# / 100: NEXT I: PRINT
80 PRINT 1# / 3; 1# / 30; 123456789#; 1D+16; 1D-17
90 PRINT 0; -0; -1.5; 32767; -32768; 1234567.5#; 12345.67
100 I% = 7: J% = -12: PRINT I%; J%; I% \ 2; J% MOD 5; 7 / 2
110 PRINT "["; STR$(1/3); "]["; STR$(-5); "]["; STR$(I%); "]"
120 PRINT VAL(" 12"); VAL("1 2 3"); VAL("-3.5E2X"); VAL("&H1F"); VAL("ABC"); VAL(".5")
130 PRINT CINT(2.5); CINT(3.5); CINT(-2.5); INT(-2.5); FIX(-2.5); INT(2.7)
140 PRINT HEX$(255); " "; HEX$(-1); " "; OCT$(8); " "; OCT$(-1)
150 PRINT SQR(2.25); ABS(-3); SGN(-4); SGN(0); SGN(9)
160 PRINT 5 > 3; 5 < 3; NOT 0; 6 AND 3; 6 OR 3; 6 XOR 3
170 PRINT CSNG(1# / 3); CDBL(1 / 4); 10 ^ 2; 2.25 ^ 0.5
