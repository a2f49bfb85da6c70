#!/usr/bin/env bash
# exit_status.sh ZSC ZARN
# The exit status of zsc for each way a script or a command line can end,
# with what it prints on each stream.
source "$(dirname "$0")/lib.sh"
zsc_begin "$1" "$2"

script() {  # NAME BODY...: NAME.zsc whose main holds the lines BODY
  local name=$1
  shift
  { echo "sub main()"; printf '  %s\n' "$@"; echo "end sub"; } > "$name.zsc"
}
script none 'printl("ran")'
script zero 'return 0'
script three 'return 3'
script big 'return 256'
script minus 'return -1'
script wide 'return 70000'
script broken 'printl("before")' 'x = (1' 'printl("after")'
script leave 'printl("before")' 'exec("EXIT")' 'printl("after")'
script silent 'txterm()' 'txgotoxy(1, 1)' 'printl("after")'
script outer 'printl("outer")' 'exec("broken.zsc")' 'printl("not reached")'
script nested 'return exec("three.zsc") + 1'
mkdir stop

# Name | status | standard output | standard error | zsc's arguments. The
# two texts go through printf %b (\n, \\); <DIR> is the work folder.
while IFS='|' read -r name want_status want_out want_err args; do
  [ -z "$name" ] && continue
  eval "set -- $args"
  run "$zsc" "$@"
  want_out=$(printf '%bx' "$want_out")
  want_err=$(printf '%bx' "$want_err")
  check "$name" "$want_status" "${want_out%x}" "${want_err%x}"
done <<'ROWS'
main returns nothing|0|ran\n||none.zsc
main returns 0|0|||zero.zsc
return 3|3|||three.zsc
return 256 reads as 0|0|||big.zsc
return -1 keeps the low 8 bits|255|||minus.zsc
return 70000: the low 16 bits, then the low 8|112|||wide.zsc
an error report|1|before\n|Error running script '<DIR>\\broken.zsc' (line 3) : Expected ')'.\n|broken.zsc
EXIT|0|before\n||leave.zsc
a silent stop|1|||silent.zsc
an error in a nested script|1|outer\nbefore\n|Error running script '<DIR>\\broken.zsc' (line 3) : Expected ')'.\n|outer.zsc
the value of a nested script|4|||nested.zsc
a missing script|1||Error running script '<DIR>\\nosuch.zsc' : Unable to open script file.\n|nosuch.zsc
a folder as the script|1||Error running script '<DIR>\\stop' : Unable to open script file.\n|stop
a bad option|2||zsc: unknown option '-q'\nTry 'zsc --help'.\n|-q three.zsc
no script|2||zsc: no script given\nTry 'zsc --help'.\n|
-c without a line|2||zsc: -c needs a command line\nTry 'zsc --help'.\n|-c
-c with two words|2||zsc: -c takes one command line (quote it); unexpected 'b'\nTry 'zsc --help'.\n|-c a b
-- ends the options|3|||-- three.zsc
a lone - is an option too|2||zsc: unknown option '-'\nTry 'zsc --help'.\n|- three.zsc
-- - names a script file -|1||Error running script '<DIR>\\-' : Unable to open script file.\n|-- -
ROWS

# --help and --version print to standard output and succeed.
run "$zsc" --help
[ "$status" = 0 ] && [ -z "$err" ] && [[ $out == "Usage: zsc SCRIPT [ARG...]"* ]] || {
  echo "FAIL --help: status $status"; failures=$((failures + 1)); }
run "$zsc" --version
check "--version" 0 $'zsc (ZARN Command Interpreter, Version 1.17)\n' ""

# A break (SIGINT) stops the script with "User break"; after break(0) the
# script goes on. The script makes a folder once it runs, then loops.
script spin 'mkdir("running")' 'while 1' 'wend'
script shielded 'break(0)' 'mkdir("running")' 'n = 0' 'while n < 2000000' '  n = n + 1' 'wend' 'printl("done")'
break_run() {  # SCRIPT: runs it, sends SIGINT once it runs (within 30 seconds)
  rm -rf running
  "$zsc" "$1.zsc" < /dev/null > "$work/.out" 2> "$work/.err" &
  local pid=$! deadline=$((SECONDS + 30))
  until [ -d running ] || [ $SECONDS -ge $deadline ]; do sleep 0.02; done
  [ -d running ] || { echo "FAIL $1: the script did not start within 30 seconds"; failures=$((failures + 1)); }
  kill -INT "$pid"
  wait "$pid"
  status=$?
  out=$(cat "$work/.out"; printf x)
  out=${out%x}
  err=$(cat "$work/.err"; printf x)
  err=${err%x}
}
break_run spin
check "a break" 1 "" "Error running script '<DIR>\\spin.zsc' : User break."$'\n'
break_run shielded
check "a break while breaks are off" 0 $'done\n' ""

zsc_end
