#!/usr/bin/env bash
# shared_input.sh ZARN [ZSCRAMBLE]
# Standard input is shared with child programs: the shell takes no more of
# it than the keys it used, so a program started from the prompt, through
# exec, or between two getstr calls reads the line after its command, and
# the shell goes on with the line after that. Each session runs twice: with
# the input in a pipe (looked at without being taken, and only the bytes
# used read from it) and in a regular file (read ahead, then sought back
# before the child starts).
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"

# program NAME BODY : an executable shell script in the work folder.
program() {
  printf '#!/bin/sh\n%s\n' "$2" > "$1"
  chmod +x "$1"
}
program READ1.COM 'read line; printf "got [%s]\n" "$line"'
program READ2.COM 'read a; read b; printf "got [%s] and [%s]\n" "$a" "$b"'
program quiet 'exit 0'

# from_file BYTES : as session_raw, with the input in a regular file.
from_file() {
  printf '%s' "$1" > "$results/input"
  timeout 30 "$zarn" < "$results/input" > "$results/raw" 2>&1
  status=$?
  tail -n +3 "$results/raw" > "$results/actual"
}

# both WHAT EXPECTED LINE... : the lines (each ended by a line feed) through
# a pipe and from a file; both must give EXPECTED after the banner.
both() {
  local what=$1 expected=$2 input= line
  shift 2
  for line in "$@"; do input+="$line"$'\n'; done
  session_raw "$input"
  expect "$what, pipe" <<<"$expected"
  from_file "$input"
  expect "$what, file" <<<"$expected"
}

both "from the prompt" '
>READ1.COM
got [hello]

>EXIT' 'READ1.COM' 'hello' 'EXIT'

# A child that reads two lines, one that reads none, then one more.
both "children take what they read" '
>READ2.COM
got [one] and [two]

>quiet

>READ1.COM
got [three]

>EXIT' 'READ2.COM' 'one' 'two' 'quiet' 'READ1.COM' 'three' 'EXIT'

cat > viaexec.zsc <<'ZSC'
sub main()
  printl("exec gives ", exec("READ1.COM"))
end sub
ZSC
both "through exec" '
>viaexec.zsc
got [for the child]
exec gives 0

>EXIT' 'viaexec.zsc' 'for the child' 'EXIT'

cat > between.zsc <<'ZSC'
sub main()
  a = getstr("first? ")
  printl("")
  exec("READ1.COM")
  b = getstr("second? ")
  printl("")
  printl("a=[", a, "] b=[", b, "]")
end sub
ZSC
both "between two getstr calls" '
>between.zsc
first? one
got [middle]
second? two
a=[one] b=[two]

>EXIT' 'between.zsc' 'one' 'middle' 'two' 'EXIT'

# The child's line lies beyond the first buffer of a file read ahead.
pad=()
expected=
for i in $(seq 1 40); do
  pad+=("SETENV PAD line$i")
  expected+=$'\n>'"SETENV PAD line$i"$'\n'"line$i"$'\n'
done
both "after a long input" "$expected"'
>READ1.COM
got [late]

>EXIT' "${pad[@]}" 'READ1.COM' 'late' 'EXIT'

# CR LF line ends: the LF of the pair belongs to the shell's Enter, so the
# child's line is the next one (with its CR, as sh reads it).
input=$'READ1.COM\r\nhello\r\nEXIT\r\n'
expected=$'\n>READ1.COM\ngot [hello\r]\n\n>EXIT'
session_raw "$input"
expect "CR LF line ends, pipe" <<<"$expected"
from_file "$input"
expect "CR LF line ends, file" <<<"$expected"

# What the shell did not use when it ends is left for the next reader.
rest=$(printf 'EXIT\nfor the next reader\n' | { timeout 30 "$zarn" > /dev/null; cat; })
[ "$rest" = "for the next reader" ] || { echo "FAIL the rest of a pipe after EXIT: [$rest]"; failures=$((failures + 1)); }
printf 'EXIT\nfor the next reader\n' > "$results/input"
rest=$({ timeout 30 "$zarn" > /dev/null; cat; } < "$results/input")
[ "$rest" = "for the next reader" ] || { echo "FAIL the rest of a file after EXIT: [$rest]"; failures=$((failures + 1)); }

session_end
