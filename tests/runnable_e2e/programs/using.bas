10 REM PRINT USING with numeric and string fields
20 PRINT USING "##.##"; 3.14159; -3.14159; 123.456
30 PRINT USING "###"; 2.5; 3.5; -2.5; 1234
40 PRINT USING "+##.#  ##.#-  **##.#  $$##.#  **$##.#"; 5; -5; 5; -5; 5
50 PRINT USING "#,###.##"; 1234.5; 12
60 PRINT USING "##.##^^^^"; 1234.5; -.000123
70 PRINT USING "!"; "HELLO"
80 PRINT USING "\  \|"; "HELLO"; "HI"
90 PRINT USING "NAME: & AGE: ##"; "JOE"; 42
100 PRINT USING "TOTAL: ##.## AND ## END"; 1.5; 2; 3.25
110 PRINT USING "_###"; 5
120 PRINT USING "###.#"; 0; .95; 999.95
130 PRINT USING ".##"; .5; 1.5
140 PRINT USING "##"; 12.5; 99.5
150 A$ = "$$###.##": PRINT USING A$; 17.5
160 PRINT USING "##.#"; 1.25;: PRINT " AFTER"
