#!/usr/bin/env bash
# screen_switch.sh ZARN [ZSCRAMBLE]
# The text-screen switch across the scripts of one session, and the stops of
# the text-screen built-ins.
#
# In stream mode the console drops a carriage return that directly follows a
# line feed and standard output keeps it, so print("a^n^rb") shows which path
# the switch chose: "a\nb" through the console, "a\n\rb" to standard output.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"

# script NAME STATEMENTS...: a script whose main runs the statements.
script() {
  local name=$1
  shift
  { echo 'sub main()'; printf '  %s\n' "$@"; echo 'end sub'; } > "$name.zsc"
}

# 1. A script that ends normally gets the switch back as it found it; one
#    that stops (an error or a silent stop) leaves it as it was then.
script probe 'print("a^n^rb^n")'
script off_ok 'txterm()' 'print("off ok^n")'
script off_error 'txterm()' 'x = 1 / 0'
script on_ok 'txinit()'
script on_error 'txinit()' 'x = 1 / 0'
script off_silent 'txterm()' 'txgotoxy(1, 1)'
console=$'a\nb\n'
stdout=$'a\n\rb\n'
input=
expected=
step() {  # step SCRIPT OUTPUT_OF_IT  (then the probe)
  input+="$1.zsc"$'\n'"probe.zsc"$'\n'
  expected+=$'\n>'"$1.zsc"$'\n'"$2"$'\n>probe.zsc\n'"$3"
}
input+=$'probe.zsc\n'
expected+=$'\n>probe.zsc\n'"$console"
step off_ok $'off ok\n' "$console"
step off_error "Error running script '$dos\\off_error.zsc' (line 3) : Divide by zero."$'\r\n' "$stdout"
step on_ok '' "$stdout"
step on_error "Error running script '$dos\\on_error.zsc' (line 3) : Divide by zero."$'\r\n' "$console"
step off_silent '' "$stdout"
expected+=$'\n>'
session_raw "$input"
expect_text "switch restore" "$expected"

# 2. While the switch is off the text-screen functions stop the script
#    without a report; the other four work.
stops=('txcursortype(1)' 'txgetblock(1, 1, 2, 2)' 'txgetinfo()' 'txgotoxy(1, 1)' 'txmode(3)'
       'txoutch(65)' 'txputblock(0)' 'txsetattr(7)' 'txwherex()' 'txwherey()')
works=('cls()' 'txascii(0)' 'txterm()' 'txinit()')
input=
expected=
n=0
for call in "${stops[@]}" "${works[@]}"; do
  n=$((n + 1))
  script "off$n" 'txterm()' 'print("before ")' "$call" 'print("after")'
  input+="off$n.zsc"$'\n'
  expected+=$'\n>'"off$n.zsc"$'\nbefore '
  [ "$n" -gt "${#stops[@]}" ] && expected+='after'
done
expected+=$'\n>'
session_raw "$input"
expect_text "switch off" "$expected"

# 3. txputblock wants a value that carries a saved block.
cases=('txputblock(5)' 'b = txgetblock(1, 1, 81, 1)|txputblock(b)' 'txputblock("text")')
input=
expected=
n=0
for c in "${cases[@]}"; do
  n=$((n + 1))
  IFS='|' read -r -a body <<<"$c"
  script "block$n" "${body[@]}" 'printl("not reached")'
  input+="block$n.zsc"$'\n'
  line=$((${#body[@]} + 1))
  expected+=$'\n>'"block$n.zsc"$'\n'"Error running script '$dos\\block$n.zsc' (line $line) : Invalid argument."$'\r\n'
done
expected+=$'\n>'
session_raw "$input"
expect_text "not a block" "$expected"
session_end
