# Fixtures for find_large.zsc: 3,000 files in many\, named f00000.txt to
# f02999.txt with every third in upper case, made in a shuffled order, beside
# folders and hidden files that searches pass over.
mkdir many
python3 - <<'PY'
import random
names = []
for i in range(3000):
    n = "f%05d.txt" % i
    names.append(n.upper() if i % 3 == 0 else n)
random.Random(7).shuffle(names)
for n in names:
    with open("many/" + n, "w") as f:
        f.write("x" * (int(n[1:6]) % 10))
PY
mkdir many/f00500.dir many/zzz
: > many/.f00001.txt
