# Raw fixtures for files.zsc: line ends, Ctrl-Z and long lines as bytes on disk.
printf 'ab\r\ncd\r\n' > crlf.txt
printf 'one\ntwo' > nolf.txt
printf 'before\nmid\032after\nlost\n' > ctrlz.txt
{
  printf '%0300d\n' 0 | tr 0 x
  printf '%0127d\n' 0 | tr 0 y
  printf '%0126d\n' 0 | tr 0 z
} > long.txt
printf 'keep\n' > keep1.txt
printf 'keep\n' > keep2.txt
printf 'keep\n' > keep3.txt
printf 'gone\n' > ro.txt
mkdir adir
