LET n = VAL(ENVIRON$("N"))
DIM a(n)
FOR i = 1 TO n
  LET a(i) = i * i
NEXT i
LET s = 0
FOR i = 1 TO n
  LET s = s + a(i)
  LET s = s - INT(s / 1000000) * 1000000
NEXT i
PRINT s
SYSTEM
