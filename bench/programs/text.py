import sys


def main(path):
    lines = words = hits = 0
    with open(path) as f, open("out.txt", "w") as out:
        for line in f:
            lines += 1
            text = line[:-1] if line.endswith("\n") else line
            ws = text.split(" ")
            words += len(ws)
            if "needle" in ws:
                hits += 1
                out.write(text + "\n")
    return "%d %d %d" % (lines, words, hits)


print(main(sys.argv[1]))
