import sys


def main(path):
    lines = words = hits = 0
    with open(path, newline="\n") as f, open("out.txt", "w", newline="") as out:
        for line in f:
            lines += 1
            line = line[:-1]
            words += len(line.split())
            if "error" in line:
                hits += 1
                out.write(line + "\r\n")
    return "%d %d %d" % (lines, words, hits)


print(main(sys.argv[1]))
