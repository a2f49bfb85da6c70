#!/usr/bin/env bash
# screen_keys.sh ZARN [ZSCRAMBLE]
# getkey and getstr reading keys from a pipe: the command line comes first,
# the keys after it. A line feed, a carriage return or the pair is one Enter
# (13). At the end of the input getkey gives 0 at once, whatever its
# time-out, and getstr what was typed.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"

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
session_raw "$input"
expect_text keys "$expected"

# ms_since START : milliseconds since START (from date +%s%N).
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# A time-out on input that stays open runs its course: more than one second
# (19 ticks of 1/18.2 s), then 0. The input stays open until the answer is
# out, however long the shell takes to start.
cat > timeout.zsc <<'ZSC'
sub main()
  printl(getkey("wait: ", 1))
end sub
ZSC
mkfifo keys
timeout 30 "$zarn" < keys > "$results/raw" 2>&1 &
pid=$!
exec 3> keys
start=$(date +%s%N)
printf 'timeout.zsc\n' >&3
for ((i = 0; i < 600; i++)); do
  [ "$(grep -c '^>' "$results/raw")" -ge 2 ] && break  # the prompt after the script
  sleep 0.05
done
elapsed=$(ms_since "$start")
exec 3>&-
wait "$pid"
status=$?
tail -n +3 "$results/raw" > "$results/actual"
expect_text timeout $'\n>timeout.zsc\nwait: 0\n\n>'
[ "$elapsed" -ge 950 ] || fail "timeout: getkey with 1 second gave up after $elapsed ms"

# At the end of the input no key will come: each getkey gives 0 at once
# instead of waiting out its five seconds (the three of them would take
# fifteen seconds; the bound leaves room for a slow start).
cat > ended.zsc <<'ZSC'
sub main()
  printl(getkey("a: ", 5), getkey(" b: ", 5), getkey(" c: ", 5))
end sub
ZSC
start=$(date +%s%N)
session_raw $'ended.zsc\n'
elapsed=$(ms_since "$start")
expect_text ended $'\n>ended.zsc\na:  b:  c: 000\n\n>'
[ "$elapsed" -le 5000 ] || fail "ended: three getkey calls at the end of the input took $elapsed ms"
session_end
