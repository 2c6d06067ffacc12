10 REM VAL gives a double for long numbers and a single otherwise
20 PRINT VAL("123456789"); VAL("1.23456789"); VAL("1234567"); VAL("1D2")
30 X# = VAL("0.1"): Y# = VAL("1.0000001"): Z# = VAL("00000001.1"): PRINT X#; Y#; Z#
40 PRINT VAL("1E38") * 10
50 PRINT 12345678; 1234567; 0.1#; 1.0000001
