10 REM CLEAR forgets every DEF FN, unties the FIELD variables and empties the record buffers;
20 REM the files stay open where they were; the trap is off
30 DEF FNA(X) = X + 1: PRINT FNA(1)
40 OPEN "R", #1, "R.DAT", 4: FIELD #1, 4 AS A$: LSET A$ = "XY": PUT #1, 1
50 OPEN "O", #2, "S.TXT": PRINT #2, "BEFORE"
60 CLEAR
70 PRINT "["; A$; "]"; LOC(1); LOF(1)
80 PRINT #2, "AFTER": CLOSE #2
90 FIELD #1, 4 AS A$: PRINT ASC(A$): PUT #1, 2: CLOSE #1
100 OPEN "I", #1, "S.TXT": LINE INPUT #1, L$: PRINT L$;: LINE INPUT #1, L$: PRINT " "; L$: CLOSE
110 OPEN "R", #1, "R.DAT", 4: FIELD #1, 4 AS A$: GET #1, 2: PRINT ASC(A$); LOF(1): CLOSE
120 ON ERROR GOTO 200: PRINT FNA(1)
130 CLEAR: ERROR 5
140 END
200 PRINT "ERROR"; ERR; "IN"; ERL: RESUME NEXT
