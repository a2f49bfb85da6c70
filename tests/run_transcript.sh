#!/usr/bin/env bash
# run_transcript.sh KIND ZARN SCRIPT.zsc [FOLDER]
# Runs one script through the shell in stream mode (standard output a file,
# standard error mixed in) in a fresh temporary work folder (or in FOLDER,
# prepared by the caller for several runs, as for KIND), and compares
# what it printed with the transcript kept beside it, byte for byte. In the
# transcript, the DOS form of the work folder (C:\tmp\tmp.XXXX, as printed or
# upper-cased) reads <DIR>. The shell must end with status 0. KIND says where
# the pieces are:
#
# script (tests/scripts/NAME.zsc):
# - The work folder holds the script alone; NAME.setup.sh, when it exists,
#   runs first (bash, in the work folder) to prepare files the script needs
#   (raw bytes, fixed times, permissions).
# - The command line is "NAME.zsc", followed by the arguments of a first
#   line of the form "; args: ...".
# - NAME.out is what the script printed: the output without the two banner
#   lines, the first prompt with the echoed command line and the closing
#   prompt.
#
# example (examples/NAME.zsc):
# - The work folder is a copy of the files of examples/, whose times are all
#   set to 3 March 2009, 14:05 local time, so that listings show fixed dates.
# - Standard input is examples/input/NAME.in when it exists: the whole
#   session as typed, its first line the command line that runs the example,
#   then the keys and lines the example reads. Otherwise it is "NAME.zsc".
# - Nothing may report "Error running script".
# - examples/expected/NAME.out is everything printed after the two banner
#   lines. Examples whose output depends on the machine or the moment have no
#   such file and are listed in tests/examples/unrecorded.txt instead.
set -u
tests=$(cd "$(dirname "$0")" && pwd)
kind=$1
zarn=$(realpath "$2")
script=$(realpath "$3")
folder=$(dirname "$script")
name=$(basename "$script" .zsc)
out=$(mktemp -d)
if [ $# -ge 4 ]; then
  work=$(realpath "$4")
  given=1
  trap 'rm -rf "$out"' EXIT
else
  work=$(mktemp -d)
  given=0
  trap 'chmod -R u+w "$work"; rm -rf "$work" "$out"' EXIT
fi
unset ZARN_DRIVES
export LC_ALL=C
keys=

case $kind in
  script)
    expected=$folder/$name.out
    cp "$script" "$work/"
    cd "$work" || exit 1
    setup=$folder/$name.setup.sh
    if [ -f "$setup" ] && ! bash "$setup"; then
      echo "$setup failed"; exit 1
    fi
    args=$(sed -n '1s/^; args: //p' "$script")
    line=$name.zsc
    [ -n "$args" ] && line="$line $args"
    ;;
  example)
    expected=$folder/expected/$name.out
    if [ $given = 0 ]; then
      find "$folder" -maxdepth 1 -type f -exec cp {} "$work/" \;
      touch -d '2009-03-03 14:05:00' "$work"/*
    fi
    cd "$work" || exit 1
    line=$name.zsc
    [ -f "$folder/input/$name.in" ] && keys=$folder/input/$name.in
    ;;
  *)
    echo "usage: run_transcript.sh script|example ZARN SCRIPT.zsc"; exit 2
    ;;
esac

# The command line comes through a pipe; a session as typed is read from its file.
if [ -n "$keys" ]; then
  "$zarn" < "$keys" > "$out/actual.raw" 2>&1
else
  printf '%s\n' "$line" | "$zarn" > "$out/actual.raw" 2>&1
fi
status=$?
if [ $status -ne 0 ]; then
  echo "zarn exited with status $status"; cat "$out/actual.raw"; exit 1
fi
if [ "$kind" = example ]; then
  if grep -a -q "Error running script" "$out/actual.raw"; then
    echo "the example stopped with an error:"; cat "$out/actual.raw"; exit 1
  fi
  if [ ! -f "$expected" ]; then
    grep -qxF "$name" "$tests/examples/unrecorded.txt" && exit 0
    echo "no transcript $expected (nor is $name listed in tests/examples/unrecorded.txt)"; exit 1
  fi
  tail -n +3 "$out/actual.raw" > "$out/actual"
else
  tail -n +5 "$out/actual.raw" | head -c -2 > "$out/actual"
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
