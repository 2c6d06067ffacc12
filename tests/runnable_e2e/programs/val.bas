10 REM VAL gives a double for long numbers and a single otherwise
20 PRINT VAL("123456789"); VAL("1.23456789"); VAL("1234567"); VAL("1D2")
30 X# = VAL("0.1"): Y# = VAL("1.0000001"): Z# = VAL("00000001.1"): PRINT X#; Y#; Z#
40 PRINT VAL("1E38") * 10
50 PRINT 12345678; 1234567; 0.1#; 1.0000001
60 REM beside a double VAL is read as a double; elsewhere a short one stays single
70 A$ = "3.14159265358": D# = 2# * VAL(A$): PRINT D#; VAL(A$) = 3.14159265358#; VAL("1")/3
80 X = VAL("123456789"): PRINT X; VAL("123456789") + 1#; CDBL(VAL(".1")); VAL("1.5D0") * 2
90 PRINT STR$(VAL("123456789")); STR$(VAL("0.1")); STR$(VAL(" 1 2 3 4 5 6 7 8"))
