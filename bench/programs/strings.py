import sys
n = int(sys.argv[1]); t = ""; total = 0
for i in range(1, n + 1):
    t = t + str(i)
    if len(t) > 10000:
        total += len(t); t = ""
print(total + len(t))
