import os
import sys


def main(n):
    with open("bench.tmp", "w") as f:
        for i in range(1, n + 1):
            f.write("%d\n" % i)
    count = 0
    total = 0
    with open("bench.tmp") as f:
        for line in f:
            count += 1
            total = (total + int(line)) % 1000000
    os.remove("bench.tmp")
    return "%d %d" % (count, total)


print(main(int(sys.argv[1])))
