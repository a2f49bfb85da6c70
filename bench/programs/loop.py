import sys


def main(n):
    s = 0
    for i in range(1, n + 1):
        s = s + i * 2 % 7
    return s


print(main(int(sys.argv[1])))
