#!/usr/bin/env bash
# screen_keys.sh ZARN [ZSCRAMBLE]
# getkey and getstr reading keys from a pipe: the command line comes first,
# the keys after it. A line feed, a carriage return or the pair is one Enter
# (13). At the end of the input getkey gives 0 at once, whatever its
# time-out, and getstr what was typed.
set -u
zarn=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0

# check WHAT EXPECTED ACTUAL
check() {
  if [ "$2" != "$3" ]; then
    echo "$1: output differs:"
    diff <(printf '%s' "$2" | cat -A) <(printf '%s' "$3" | cat -A)
    status=1
  fi
}

# Runs zarn with standard input $1; prints everything after the banner.
session() {
  printf '%s' "$1" | "$zarn" 2>&1 | tail -n +3
  printf x  # keeps trailing line feeds through $( )
}

cat > keys.zsc <<'ZSC'
sub main()
  s = getstr()
  printl("[", s, "]")
  printl(getkey(), ",", getkey(), ",", getkey())
  s = getstr("max 2: ", 2)
  printl("[", s, "]")
  s = getstr("max 0: ", 0)
  printl("[", s, "]")
  s = getstr("negative: ", -1)
  printl("[", s, "]")
  printl(getkey("waiting key: ", 5))
  s = getstr("edited: ")
  printl("[", s, "]")
  txterm()
  s = getstr("off: ")
  printl("[", s, "]")
  s = getstr("at the end: ")
  printl("[", s, "]")
  printl(getkey(), ",", getkey("key? "), ",", getkey("", -1))
end sub
ZSC

# Echo of the line editor: typed characters, "\b \b" for a backspace; the
# Enter is not echoed, so with the text screen on the cursor stays on the line.
input=$'keys.zsc\nabc\nx\r\n\rabcd\nzz\nqhelx\bp\nhello\npar'
expected=$'\n>keys.zsc\n'
expected+=$'abc[abc]\n'
expected+=$'120,13,13\n'
expected+=$'max 2: ab[ab]\n'
expected+=$'max 0: []\n'
expected+=$'negative: []\n'
expected+=$'waiting key: 113\n'
expected+=$'edited: helx\b \bp[help]\n'
expected+=$'off: hello\n[hello]\n'
expected+=$'at the end: par\n[par]\n'
expected+=$'key? 0,0,0\n'
expected+=$'\n>'
actual=$(session "$input")
check keys "$expected" "${actual%x}"

# ms_since START : milliseconds since START (from date +%s%N).
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# A time-out on input that stays open runs its course: more than one second
# (19 ticks of 1/18.2 s), then 0. The pipe is held open past the wait.
cat > timeout.zsc <<'ZSC'
sub main()
  printl(getkey("wait: ", 1))
end sub
ZSC
start=$(date +%s%N)
actual=$( { printf 'timeout.zsc\n'; sleep 3; } | "$zarn" 2>&1 | tail -n +3; printf x)
elapsed=$(ms_since "$start")
check timeout $'\n>timeout.zsc\nwait: 0\n\n>' "${actual%x}"
if [ "$elapsed" -lt 950 ]; then
  echo "timeout: getkey with 1 second gave up after $elapsed ms"
  status=1
fi

# At the end of the input no key will come: each getkey gives 0 at once
# instead of waiting out its two seconds (three of them took six seconds).
cat > ended.zsc <<'ZSC'
sub main()
  printl(getkey("a: ", 2), getkey(" b: ", 2), getkey(" c: ", 2))
end sub
ZSC
start=$(date +%s%N)
actual=$(session $'ended.zsc\n')
elapsed=$(ms_since "$start")
check ended $'\n>ended.zsc\na:  b:  c: 000\n\n>' "${actual%x}"
if [ "$elapsed" -gt 1500 ]; then
  echo "ended: three getkey calls at the end of the input took $elapsed ms"
  status=1
fi
exit $status
