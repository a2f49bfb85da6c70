LET n = VAL(ENVIRON$("N"))
LET s = 0
FOR i = 1 TO n
  LET s = s + (i * 2) MOD 7
NEXT i
PRINT s
SYSTEM
