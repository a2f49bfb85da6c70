#!/usr/bin/env bash
# run_script_test.sh ZARN SCRIPT.zsc
# Runs SCRIPT through the shell in stream mode (standard output is a pipe) in a
# fresh temporary folder and compares everything printed after the banner with
# SCRIPT.out. Arguments for the script may be given on a first line of the form
# "; args: ...".
# - SCRIPT.setup.sh, when it exists, runs first (bash, in the work folder) to
#   prepare files the script needs (raw bytes, fixed times, permissions).
# - The work folder holds nothing else: the output is kept elsewhere.
# - In the output, the DOS form of the work folder (C:\tmp\tmp.XXXX, as printed
#   or upper-cased) reads <DIR>, so full paths and error reports can be expected.
set -u
zarn=$(realpath "$1")
script=$(realpath "$2")
expected=${script%.zsc}.out
setup=${script%.zsc}.setup.sh
work=$(mktemp -d)
out=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work" "$out"' EXIT
cp "$script" "$work/"
name=$(basename "$script")
args=$(sed -n '1s/^; args: //p' "$script")
cd "$work"
unset ZARN_DRIVES
if [ -f "$setup" ] && ! bash "$setup"; then
  echo "$setup failed"; exit 1
fi
line=$name
[ -n "$args" ] && line="$name $args"
printf '%s\n' "$line" | "$zarn" > "$out/actual.raw" 2>&1
status=$?
# Drop the two banner lines, the first prompt with the echoed command line and
# the closing prompt: what is left is exactly what the script printed.
tail -n +5 "$out/actual.raw" | head -c -2 > "$out/actual"
if [ $status -ne 0 ]; then
  echo "zarn exited with status $status"; cat "$out/actual.raw"; exit 1
fi
dos="C:$(realpath "$work" | tr / '\\')"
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
