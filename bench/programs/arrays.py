import sys


def main(n):
    a = [0] * (n + 1)
    for i in range(1, n + 1):
        a[i] = (i % 1000) * (i % 1000)
    s = 0
    for i in range(1, n + 1):
        s = (s + a[i]) % 1000000
    return s


print(main(int(sys.argv[1])))
