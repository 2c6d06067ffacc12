10 REM String operations
20 A$ = "HELLO": B$ = "WORLD"
30 C$ = A$ + ", " + B$: PRINT C$; LEN(C$)
40 PRINT LEFT$(C$, 3); "|"; RIGHT$(C$, 3); "|"; MID$(C$, 4, 5); "|"; MID$(C$, 8)
50 PRINT INSTR(C$, "O"); INSTR(6, C$, "O"); INSTR(C$, "Z"); INSTR(C$, "")
60 PRINT ASC("A"); CHR$(66); STR$(12); VAL("34") + 1
70 PRINT SPACE$(3); "|"; STRING$(4, "*"); "|"; STRING$(2, 65)
80 D$ = "ABCDEF": MID$(D$, 2, 3) = "XY": PRINT D$
90 PRINT "ABC" < "ABD"; "B" > "ABC"; "AB" = "AB"; "A" < "AB"; "" < "A"
100 IF A$ = "HELLO" THEN PRINT "EQUAL" ELSE PRINT "NOT EQUAL"
110 PRINT LEFT$(A$, 0); "|"; RIGHT$(A$, 10); "|"; MID$(A$, 10); "|"
120 S$ = "": FOR I = 1 TO 5: S$ = S$ + CHR$(64 + I): NEXT: PRINT S$
130 SWAP A$, B$: PRINT A$; " "; B$
140 PRINT "TAB"; TAB(10); "X"; SPC(3); "Y"
150 PRINT "A", "B", "C"
160 PRINT "ZONES";: PRINT , "NEXT"
170 DEF FNU$(X$) = X$ + X$: PRINT FNU$("AB")
