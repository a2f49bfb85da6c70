#!/usr/bin/env bash
# run_example.sh ZARN EXAMPLE.zsc [FOLDER]
# Runs one script of examples/ through the shell in stream mode, in a fresh
# temporary copy of the files of examples/ (whose times are all set to
# 3 March 2009, 14:05 local time, so that listings show fixed dates), or in
# FOLDER, such a copy made by the caller and used by several runs.
# - Standard input is examples/input/NAME.in when it exists: the whole
#   session as typed, its first line the command line that runs the example,
#   then the keys and lines the example reads. Otherwise it is "NAME.zsc".
# - The shell must end with status 0 and nothing may report "Error running
#   script".
# - When examples/expected/NAME.out exists, everything printed after the two
#   banner lines must equal it byte for byte; the DOS form of the work folder
#   (C:\tmp\tmp.XXXX) reads <DIR> there. Examples whose output depends on the
#   machine or the moment have no such file.
set -u
zarn=$(realpath "$1")
script=$(realpath "$2")
examples=$(dirname "$script")
name=$(basename "$script" .zsc)
input=$examples/input/$name.in
expected=$examples/expected/$name.out
out=$(mktemp -d)
if [ $# -ge 3 ]; then
  work=$(realpath "$3")
  trap 'rm -rf "$out"' EXIT
else
  work=$(mktemp -d)
  trap 'chmod -R u+w "$work"; rm -rf "$work" "$out"' EXIT
  find "$examples" -maxdepth 1 -type f -exec cp {} "$work/" \;
  touch -d '2009-03-03 14:05:00' "$work"/*
fi
cd "$work"
unset ZARN_DRIVES
if [ -f "$input" ]; then
  "$zarn" < "$input" > "$out/actual.raw" 2>&1
else
  printf '%s.zsc\n' "$name" | "$zarn" > "$out/actual.raw" 2>&1
fi
status=$?
if [ $status -ne 0 ]; then
  echo "zarn exited with status $status"; cat "$out/actual.raw"; exit 1
fi
if grep -a -q "Error running script" "$out/actual.raw"; then
  echo "the example stopped with an error:"; cat "$out/actual.raw"; exit 1
fi
[ -f "$expected" ] || exit 0

tail -n +3 "$out/actual.raw" > "$out/actual"
dos="C:$(realpath "$work" | tr / '\\')"
LC_ALL=C
text=$(cat "$out/actual"; printf x)
text=${text%x}
text=${text//"$dos"/<DIR>}
text=${text//"${dos^^}"/<DIR>}
printf '%s' "$text" > "$out/actual"
if ! cmp -s "$out/actual" "$expected"; then
  echo "output differs from $expected:"
  diff <(cat -A "$expected") <(cat -A "$out/actual")
  exit 1
fi
