#!/usr/bin/env bash
# run_script_test.sh ZARN SCRIPT.zsc
# Runs SCRIPT through the shell in stream mode (standard output is a pipe) in a
# fresh temporary folder and compares everything printed after the banner with
# SCRIPT.out. Arguments for the script may be given on a first line of the form
# "; args: ...".
set -u
zarn=$1
script=$2
expected=${script%.zsc}.out
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$script" "$work/"
name=$(basename "$script")
args=$(sed -n '1s/^; args: //p' "$script")
cd "$work"
line=$name
[ -n "$args" ] && line="$name $args"
printf '%s\n' "$line" | "$zarn" > actual.raw 2>&1
status=$?
# Drop the two banner lines, the first prompt with the echoed command line and
# the closing prompt: what is left is exactly what the script printed.
tail -n +5 actual.raw | head -c -2 > actual
if [ $status -ne 0 ]; then
  echo "zarn exited with status $status"; cat actual.raw; exit 1
fi
if ! cmp -s actual "$expected"; then
  echo "output differs from $expected:"
  diff <(cat -A "$expected") <(cat -A actual)
  exit 1
fi
