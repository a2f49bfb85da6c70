LET n = VAL(ENVIRON$("N"))
OPEN "O", #1, "bench.tmp"
FOR i = 1 TO n
  PRINT #1, i
NEXT i
CLOSE #1
LET count = 0
LET total = 0
OPEN "I", #1, "bench.tmp"
WHILE NOT EOF(1)
  INPUT #1, v
  LET count = count + 1
  LET total = total + v
  LET total = total - INT(total / 1000000) * 1000000
WEND
CLOSE #1
PRINT count; total
SYSTEM
