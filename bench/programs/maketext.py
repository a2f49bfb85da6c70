# Writes the text job's input: about argv[2] megabytes of lines of 1 to 10
# lower-case words between single blanks, the same every time.
import random
import sys

rng = random.Random(15)
vocabulary = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 8)))
              for _ in range(400)] + ["needle"]
limit = int(float(sys.argv[2]) * 1000000)
size = 0
with open(sys.argv[1], "w") as f:
    while size < limit:
        line = " ".join(rng.choice(vocabulary) for _ in range(rng.randint(1, 10)))
        f.write(line + "\n")
        size += len(line) + 1
