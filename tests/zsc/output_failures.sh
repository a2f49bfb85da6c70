#!/usr/bin/env bash
# output_failures.sh ZSC ZARN
# Standard output that cannot be written is no success: after a failed write
# (a full device, a closed descriptor, the file size limit) the script stops,
# one message names the error and the status is 1; when the reader goes away
# the script stops and the status is 141, as for a tool ended by SIGPIPE.
# Either way the files the script wrote hold whole lines, and a closed
# standard output is never taken by a file the script opens.
source "$(dirname "$0")/lib.sh"
zsc_begin "$1" "$2"

# Logs and prints 200000 numbered lines, then ends with 3.
cat > log.zsc <<'ZSC'
sub main()
  h = open("log.txt", "in-out-trunc")
  for i = 1 to 200000
    writel(h, "log line " # i)
    printl("printed line ", i)
  next
  close(h)
  return 3
end sub
ZSC
printf 'sub main()\n  printl("one line")\n  return 5\nend sub\n' > short.zsc
printf 'sub main()\n  while 1\n    printl("y")\n  wend\nend sub\n' > forever.zsc

# check_log NAME: log.txt holds "log line 1" to "log line N", each whole,
# and N shows that the script stopped early.
check_log() {
  local lines
  lines=$(wc -l < log.txt)
  if [ "$lines" -lt 1 ] || ! cmp -s log.txt <(seq -f 'log line %.0f' 1 "$lines" | sed 's/$/\r/'); then
    echo "FAIL $1: log.txt is not lines 1 to $lines, each whole; its end:"
    tail -n 2 log.txt | cat -A
    failures=$((failures + 1))
  fi
  if [ "$lines" -ge 200000 ]; then
    echo "FAIL $1: the script ran to its end"
    failures=$((failures + 1))
  fi
}

# run_to OUTPUT CMD...: runs CMD with its standard output sent to OUTPUT (a
# path, or - for a closed descriptor), keeping $status and $err.
run_to() {
  local to=$1
  shift
  rm -f log.txt
  if [ "$to" = - ]; then
    timeout 20 "$@" < /dev/null >&- 2> "$work/.err"
  else
    timeout 20 "$@" < /dev/null > "$to" 2> "$work/.err"
  fi
  status=$?
  out=
  err=$(cat "$work/.err"; printf x)
  err=${err%x}
}

full=$'zsc: cannot write standard output: No space left on device\n'
badf=$'zsc: cannot write standard output: Bad file descriptor\n'

# ---- A failed write: a message once, status 1, whatever main would give ----
if [ -c /dev/full ]; then
  run_to /dev/full "$zsc" log.zsc
  check "log.zsc > /dev/full" 1 "" "$full"
  check_log "log.zsc > /dev/full"
  run_to /dev/full "$zsc" short.zsc
  check "a short script > /dev/full (the last flush fails)" 1 "" "$full"
  run_to /dev/full "$zsc" -c 'GETENV PATH'
  check "-c GETENV > /dev/full" 1 "" "$full"
  run_to /dev/full "$zsc" --version
  check "--version > /dev/full" 1 "" "$full"
  run_to /dev/full "$zsc" --help
  check "--help > /dev/full" 1 "" "$full"
else
  skip "/dev/full is missing"
fi

# A closed standard output fails every write; the log the script opens
# first must not take its place and receive the printed lines.
run_to - "$zsc" log.zsc
check "log.zsc with standard output closed" 1 "" "$badf"
check_log "log.zsc with standard output closed"
run_to - "$zsc" --version
check "--version with standard output closed" 1 "" "$badf"

# Past the file size limit (SIGXFSZ is ignored: the write fails).
(ulimit -f 16; run_to out.txt "$zsc" forever.zsc; echo "$status" > .status; printf '%s' "$err" > .err2)
status=$(cat .status)
err=$(cat .err2)
check "forever.zsc past the file size limit" 1 "" "zsc: cannot write standard output: File too large"
[ "$(stat -c %s out.txt)" -le 16384 ] || { echo "FAIL out.txt grew past the limit"; failures=$((failures + 1)); }

# ---- The reader goes away: 141, nothing on standard error ------------------
# into_head CMD...: CMD | head -n 1; sets status (CMD's), out (head's) and err.
into_head() {
  rm -f log.txt
  timeout 20 "$@" < /dev/null 2> "$work/.err" | head -n 1 > "$work/.out"
  status=${PIPESTATUS[0]}
  out=$(cat "$work/.out")
  err=$(cat "$work/.err")
}
into_head "$zsc" log.zsc
check "log.zsc | head -1" 141 "printed line 1" ""
check_log "log.zsc | head -1"
into_head "$zsc" forever.zsc
check "forever.zsc | head -1" 141 "y" ""

# A reader that left before the script wrote: the output held for the end
# finds the pipe without reader; main's 5 does not count.
mkfifo pipe
exec 4<> pipe  # holds the pipe open while the write end is opened
exec 3> pipe
exec 4<&-      # the last reader goes
timeout 20 "$zsc" short.zsc < /dev/null >&3 2> "$work/.err"
status=$?
exec 3>&-
err=$(cat "$work/.err")
out=
check "short.zsc into a pipe without reader" 141 "" ""

zsc_end
