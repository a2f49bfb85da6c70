LET n = VAL(ENVIRON$("N"))
DIM a(n)
FOR i = 1 TO n
  LET m = i - INT(i / 1000) * 1000
  LET a(i) = m * m
NEXT i
LET s = 0
FOR i = 1 TO n
  LET s = s + a(i)
  LET s = s - INT(s / 1000000) * 1000000
NEXT i
PRINT s
SYSTEM
