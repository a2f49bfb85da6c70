#!/usr/bin/env bash
# file_errors.sh ZARN [ZSCRAMBLE]
# The script errors of the file and directory built-ins. Each case is a small
# script run as its own command line of one shell session: the failing call
# prints one report naming its line and stops the script (nothing after it
# runs), and the session goes on with the next case.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"

# name|statements of main, separated by ';'|line of the failing call|message
cases=(
  'close4|close(4)|2|Bad file number'
  'closeneg|close(-1)|2|Bad file number'
  'closetwice|h = open("a.txt");close(h);close(h)|4|Bad file number'
  'readlnone|readl(0)|2|Bad file number'
  'writelnone|writel(3, "x")|2|Bad file number'
  'lofclosed|h = open("a.txt");close(h);lof(h)|4|Bad file number'
  'low16|h = open("a.txt");printl("lof 65536: ", lof(65536));seek(65537, 0)|4|Bad file number'
  'badmode|open("a.txt", "out")|2|Invalid argument'
  'fifth|open("1.txt");open("2.txt");open("3.txt");open("4.txt");open("fifth.txt")|6|Too many open files'
  'nextplain|findnext("a.txt")|2|Invalid argument'
  'nextended|f = findfirst("nothing*");findnext(f)|3|Invalid argument'
  'nextblock|txinit();b = txgetblock(1, 1, 2, 2);findnext(b)|4|Invalid argument'
)

input=
expected=
for c in "${cases[@]}"; do
  IFS='|' read -r name body line message <<<"$c"
  {
    echo 'sub main()'
    tr ';' '\n' <<<"$body"
    echo '  printl("not reached")'
    echo 'end sub'
  } > "$name.zsc"
  input+="$name.zsc"$'\n'
  out=
  [ "$name" = low16 ] && out=$'lof 65536: 0\n'
  expected+=$'\n'">$name.zsc"$'\n'"$out"
  expected+="Error running script '$dos\\$name.zsc' (line $line) : $message."$'\r\n'
done
expected+=$'\n>'

session_raw "$input"
expect_text "file errors" "$expected"
# Error 20 comes before anything is opened: the fifth file was never created.
[ ! -e fifth.txt ] || fail "fifth.txt was created"
session_end
