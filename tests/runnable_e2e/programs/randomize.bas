10 REM RANDOMIZE without a number asks for the seed; the answer is an integer seed
20 RANDOMIZE: PRINT RND; RND
30 RANDOMIZE: PRINT RND
40 RANDOMIZE 3: PRINT RND; RND
