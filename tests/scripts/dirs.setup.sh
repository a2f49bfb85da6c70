# Fixtures for dirs.zsc: files with fixed sizes, times and permissions in list\,
# beside a hidden file and a folder that searches must not show.
mkdir -p list/sub
printf 'abc' > list/b.txt
touch -d '2009-03-03 14:05:00' list/b.txt
: > list/A.TXT
touch -d '2000-01-09 09:05:59' list/A.TXT
printf '%01000d' 0 > list/c.dat
touch -d '2010-10-10 00:30:00' list/c.dat
chmod a-w list/c.dat
printf 'x' > list/d.txt
touch -d '2021-07-04 12:00:30' list/d.txt
: > list/e
touch -d '1999-12-31 23:59:58' list/e
printf 'x' > list/.hidden
