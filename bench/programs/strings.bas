LET n = VAL(ENVIRON$("N"))
LET t$ = ""
LET total = 0
FOR i = 1 TO n
  LET t$ = t$ + MID$(STR$(i), 2)
  IF LEN(t$) > 10000 THEN
    LET total = total + LEN(t$)
    LET t$ = ""
  END IF
NEXT i
PRINT total + LEN(t$)
SYSTEM
