# Writes the text job's input: about argv[2] megabytes of lower-case words,
# the same every time. Most lines hold 0 to 10 words, one in ten 20 to 60
# (longer than readl's pieces of 127 characters, some over three of them);
# words are mostly between single blanks, now and then two, and a line may
# end with a blank. About one line in 50 holds "error". Every line, the last
# included, ends with a line feed; there are no other control characters.
import random
import sys

rng = random.Random(15)
vocabulary = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 8)))
              for _ in range(400)] + ["error"]
limit = int(float(sys.argv[2]) * 1000000)
size = 0
with open(sys.argv[1], "w", newline="\n") as f:
    while size < limit:
        count = rng.randint(20, 60) if rng.random() < 0.1 else rng.randint(0, 10)
        line = ""
        for i in range(count):
            if i > 0:
                line += "  " if rng.random() < 0.02 else " "
            line += rng.choice(vocabulary)
        if count > 0 and rng.random() < 0.02:
            line += " "
        f.write(line + "\n")
        size += len(line) + 1
