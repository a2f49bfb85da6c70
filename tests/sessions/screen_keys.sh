#!/usr/bin/env bash
# screen_keys.sh ZARN [ZSCRAMBLE]
# getkey and getstr reading keys from a pipe: the command line comes first,
# the keys after it. A line feed, a carriage return or the pair is one Enter
# (13). At the end of the input getkey gives 0 and getstr what was typed.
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

# A time-out at the end of the input runs its course: more than one second
# (19 ticks of 1/18.2 s), then 0.
cat > timeout.zsc <<'ZSC'
sub main()
  printl(getkey("wait: ", 1))
end sub
ZSC
start=$(date +%s%N)
session_raw $'timeout.zsc\n'
elapsed=$((($(date +%s%N) - start) / 1000000))
expect_text timeout $'\n>timeout.zsc\nwait: 0\n\n>'
if [ "$elapsed" -lt 950 ] || [ "$elapsed" -gt 5000 ]; then
  fail "timeout: getkey with 1 second took $elapsed ms"
fi
session_end
