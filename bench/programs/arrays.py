import sys
n = int(sys.argv[1]); a = [0] * (n + 1)
for i in range(1, n + 1):
    a[i] = i * i
s = 0
for i in range(1, n + 1):
    s = (s + a[i]) % 1000000
print(s)
