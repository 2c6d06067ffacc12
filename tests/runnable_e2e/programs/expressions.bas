10 REM Precedence, logical operators, types by suffix and DEF statements
20 PRINT 2 ^ 3 ^ 2; -2 ^ 2; 2 * 3 + 4; 2 + 3 * 4; 10 - 4 - 3; 2 ^ -1
30 PRINT 7 \ 2 * 3; 7 MOD 3 * 2; 17 \ 5 MOD 3; -7 \ 2; -7 MOD 3; 7.9 \ 2
40 PRINT 1 + 2 < 4; 3 = 3 AND 2 > 1; NOT 1 = 2; 1 < 2 = -1
50 PRINT 5 AND 3; 5 OR 3; 5 XOR 3; 5 EQV 3; 5 IMP 3; NOT 5; -1 AND 255
60 PRINT 12 AND 10 OR 1; 12 OR 10 AND 1; NOT 0 AND 7
70 A% = 7.6: B! = 7.6: C# = 7.6: D$ = "7.6": PRINT A%; B!; C#; D$
80 A% = -7.5: PRINT A%; : A% = 2.5: PRINT A%; : A% = 3.5: PRINT A%
90 DEFINT I-K: I = 9.7: J = -2.5: PRINT I; J; I / 2
100 DEFDBL X: X = 1 / 3: PRINT X
110 DEFSTR S: S = "TEXT": PRINT S
120 X# = 1 / 3: PRINT X#; 1# / 3
130 Q = 10: R = Q / 4: PRINT R; Q \ 4; INT(-R); FIX(-R)
140 PRINT 1E+38 * 1; 65535; 2147483647; .1 + .2; 1 - .9
150 V = 3: W = -V ^ 2: PRINT W; (-V) ^ 2; V ^ 0; 0 ^ 0
