#!/usr/bin/env bash
# replay_all.sh ZARN EXAMPLES
# Replays every recorded session of EXAMPLES/input, as the manual shows it
# done by hand: all in one folder (a copy of EXAMPLES, dated as
# run_transcript.sh dates it), one after another, twice over. Each replay must
# give its recorded output every time, so no session may leave a file that
# changes another one (or itself when it runs again).
set -u
here=$(dirname "$(realpath "$0")")
zarn=$(realpath "$1")
examples=$(realpath "$2")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
find "$examples" -maxdepth 1 -type f -exec cp {} "$work/" \;
touch -d '2009-03-03 14:05:00' "$work"/*
failures=0
for round in 1 2; do
  for input in "$examples"/input/*.in; do
    name=$(basename "$input" .in)
    if ! bash "$here/../run_transcript.sh" example "$zarn" "$examples/$name.zsc" "$work"; then
      echo "FAIL: $name.in, round $round, after the sessions before it"
      failures=$((failures + 1))
    fi
  done
done
[ $failures -eq 0 ] && echo PASS
exit $((failures > 0))
