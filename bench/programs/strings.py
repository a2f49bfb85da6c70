import sys


def main(n):
    t = ""
    total = 0
    for i in range(1, n + 1):
        t = t + str(i)
        if len(t) > 10000:
            total += len(t)
            t = ""
    return total + len(t)


print(main(int(sys.argv[1])))
