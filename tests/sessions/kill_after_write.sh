#!/usr/bin/env bash
# kill_after_write.sh ZARN [ZSCRAMBLE]
# A line that writel reported as written is in the file even when the shell
# is ended by a signal right after: the script writes a line, makes a folder
# to say so, and sleeps; the test then sends the signal and reads the file.
set -u
source "$(dirname "$0")/lib.sh"
zarn=$(realpath "$1")
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset ZARN_DRIVES

cat > writer.zsc <<'ZSC'
sub main()
  h = open("log.txt", "in-out-trunc")
  r = writel(h, "kept line")
  mkdir("written" # r)
  sleep(30)
  writel(h, "not reached")
end sub
ZSC

# QUIT is the keyboard break and does not end the shell.
for sig in TERM HUP; do
  rm -rf log.txt written0
  # The shell reads its command line from a pipe that stays open, so it is
  # still running the script when the signal comes.
  rm -f input
  mkfifo input
  "$zarn" < input > /dev/null 2>&1 &
  pid=$!
  exec 3> input
  printf 'writer.zsc\n' >&3
  for ((i = 0; i < 600; i++)); do
    [ -d written0 ] && break
    sleep 0.05
  done
  [ -d written0 ] || fail "$sig: the script did not report its line written"
  kill -"$sig" "$pid" 2>/dev/null
  exec 3>&-  # should the signal not end it, the end of input does
  wait "$pid" 2>/dev/null
  if [ "$(cat log.txt 2>/dev/null)" != $'kept line\r' ]; then
    fail "$sig: log.txt holds:"
    cat -A log.txt 2>/dev/null
  fi
done
session_end
