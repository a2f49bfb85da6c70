# The ordinary files of the folder argv[1] (os.scandir and a stat of each):
# how many, and their sizes added up modulo 1,000,000.
import os, sys
count = 0; total = 0
for e in os.scandir(sys.argv[1]):
    if e.name.startswith('.'):
        continue
    st = e.stat()
    if e.is_file():
        count += 1; total = (total + st.st_size) % 1000000
print(count, total)
