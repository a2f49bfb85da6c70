#!/usr/bin/env bash
# broken_pipe.sh ZARN
# When the reader of zarn's standard output goes away (`zarn | head -1`),
# zarn does not die of SIGPIPE: the running script stops, its files are
# closed with every line it wrote whole, and the shell exits 0. A script
# printing without end stops too, and so it does when writes of the output
# fail. Past the file size limit a write fails (EFBIG) instead of killing
# the shell with SIGXFSZ.
source "$(dirname "$0")/lib.sh"
session_begin "$1"

cat > LOG.ZSC <<'ZSC'
sub main()
  h = open("log.txt", "in-out-trunc")
  for i = 1 to 200000
    writel(h, "log line " # i # " of the script, kept whole")
    printl("printed line ", i)
  next
  close(h)
end sub
ZSC
cat > FOREVER.ZSC <<'ZSC'
sub main()
  while 1
    printl("y")
  wend
end sub
ZSC
cat > NESTED.ZSC <<'ZSC'
sub main()
  h = open("outer.txt", "in-out-trunc")
  writel(h, "outer before")
  exec("FOREVER.ZSC")
  writel(h, "outer after")
  while 1
    printl("outer goes on")
  wend
end sub
ZSC
cat > BIG.ZSC <<'ZSC'
sub main()
  h = open("big.txt", "in-out-trunc")
  line = "0123456789012345678901234567890123456789012345678901234567890123456789"
  for i = 1 to 1000
    writel(h, line)
  next
  close(h)
  printl("wrote on")
end sub
ZSC

# run_into_head INPUT [LINES]: zarn reading INPUT, its output read by
# `head -n LINES` (1 by default); sets first (head's first line) and code
# (zarn's status).
run_into_head() {
  local statuses
  printf "$1" | timeout 30 "$zarn" 2>"$results/err" | head -n "${2:-1}" > "$results/first"
  statuses=("${PIPESTATUS[@]}")
  code=${statuses[1]}
  first=$(head -n 1 "$results/first")
}
check_exit() {
  if [ "$code" != 0 ]; then
    fail "$1: zarn exited with status $code (141 is SIGPIPE, 124 the time-out)"
  fi
  if [ -s "$results/err" ]; then
    fail "$1: zarn wrote to standard error: $(cat "$results/err")"
  fi
  if [ "$first" != "ZARN Command Interpreter, Version 1.17" ]; then
    fail "$1: head saw: $first"
  fi
}
# check_log WHAT: every line of log.txt is whole, numbered from 1 on, and
# the script stopped early. With head -1 the shell may have found its
# output gone before the script started; then there is no log at all.
check_log() {
  rm -f log.txt
  run_into_head 'LOG.ZSC\nEXIT\n' "$2"
  check_exit "$1"
  [ -f log.txt ] || [ "$2" = 1 ] || fail "$1: LOG.ZSC did not run"
  [ -f log.txt ] || return
  local lines bad numbers
  lines=$(wc -l < log.txt)
  bad=$(grep -cvE $'^log line [0-9]+ of the script, kept whole\r$' log.txt)
  numbers=$(sed -E 's/^log line ([0-9]+) .*/\1/' log.txt | tr -d '\r' | tr '\n' ' ')
  if [ "$lines" -lt 1 ] || [ "$bad" != 0 ] || [ "$(tail -c 1 log.txt | od -An -c | tr -d ' ')" != '\n' ] ||
    [ "$numbers" != "$(seq 1 "$lines" | tr '\n' ' ')" ]; then
    fail "$1: the log is not whole: $lines lines, $bad cut or wrong; its end:"
    tail -n 3 log.txt | cat -A
  fi
  [ "$lines" -lt 200000 ] || fail "$1: the script ran to its end with nobody reading"
}

# ---- A script logging and printing ------------------------------------------
check_log "LOG.ZSC | head -1" 1
# The reader leaves while the script prints.
check_log "LOG.ZSC | head -n 12" 12

# ---- Printing without end, also from a nested script -------------------------
run_into_head 'FOREVER.ZSC\nEXIT\n'
check_exit "FOREVER.ZSC | head -1"
run_into_head 'NESTED.ZSC\n' 12
check_exit "NESTED.ZSC (exec of FOREVER.ZSC) | head -n 12"
[ "$(tr -d '\r' < outer.txt)" = "outer before" ] ||
  fail "the outer script went on after its output had gone: $(cat -A outer.txt)"

# ---- Output that cannot be written ends the shell too, with 0 --------------
# (zsc's statuses for these are in tests/zsc/output_failures.sh.) Past the
# file size limit every write of the output fails: the script stops.
(ulimit -f 16; printf 'FOREVER.ZSC\nEXIT\n' | timeout 30 "$zarn" > "$results/raw" 2> "$results/err")
code=$?
first=$(head -n 1 "$results/raw")
check_exit "FOREVER.ZSC with its output past the file size limit"
[ "$(stat -c %s "$results/raw")" -le 16384 ] || fail "the output grew past the limit"
# A closed standard output: writes fail, and the log that LOG.ZSC opens does
# not take its descriptor (no printed line may land in it). The input is a
# file, so that no pipe of zarn's own takes the descriptor first.
rm -f log.txt
printf 'LOG.ZSC\nEXIT\n' > "$results/in"
timeout 30 "$zarn" < "$results/in" >&- 2> "$results/err"
code=$?
[ "$code" = 0 ] || fail "zarn with standard output closed: status $code"
[ ! -s "$results/err" ] || fail "zarn with standard output closed wrote: $(cat "$results/err")"
if [ -f log.txt ] && grep -qv '^log line' log.txt; then
  fail "printed lines went into log.txt: $(grep -v '^log line' log.txt | head -n 2)"
fi

# ---- The file size limit ---------------------------------------------------
(ulimit -f 16; printf 'BIG.ZSC\n' | timeout 30 "$zarn" > "$results/raw" 2>&1)
code=$?
first=$(head -n 1 "$results/raw")
check_exit "BIG.ZSC under ulimit -f 16"
grep -qF 'wrote on' "$results/raw" || {
  fail "BIG.ZSC did not go on after the failed writes:"
  cat "$results/raw"
}
[ "$(stat -c %s big.txt)" -le 16384 ] || fail "big.txt grew past the limit"
session_end
