#!/usr/bin/env bash
# make_run.sh ZARN [ZSCRAMBLE]
# `make run` into a fresh build folder, as from a clean clone: it configures
# without looking for GoogleTest, builds the shell and nothing else (no unit
# tests, no fuzz bodies, no other program), prints the build's progress
# without CMake's chatter or the directories its makes enter, and starts the
# shell, which reads EXIT from the pipe.
set -u
source=$(realpath "$(dirname "$0")/../..")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$source" || exit 1
printf 'exit\n' | make run BUILD="$tmp/build" JOBS=2 > "$tmp/out" 2>&1
status=$?
[ $status -eq 0 ] || fail "make run ended with status $status"

# What the build prints: only its progress lines ("[ 50%] Building CXX object
# ...", "[100%] Built target zarn"), then the shell.
grep -v -E '^\[ *[0-9]+%\] (Building CXX object|Linking CXX|Built target)' "$tmp/out" > "$tmp/rest"
printf '%s\n' 'ZARN Command Interpreter, Version 1.17' \
  'Type a command, a script name (NAME.ZSC) or EXIT.' '' '>exit' > "$tmp/expected"
if ! diff "$tmp/expected" "$tmp/rest" > "$tmp/diff"; then
  fail "make run printed more than its progress and the shell:"
  cat "$tmp/diff"
fi

grep -q 'Built target zarn$' "$tmp/out" || fail "the shell was not built"
built=$(grep -o 'Built target [A-Za-z_0-9]*' "$tmp/out" | sed 's/Built target //' | sort | tr '\n' ' ')
[ "$built" = "zarn zarnlib " ] || fail "targets built besides the shell: $built"
[ -x "$tmp/build/zarn" ] || fail "no build/zarn"
for other in unit_tests zsc zscramble; do
  [ -e "$tmp/build/$other" ] || [ -e "$tmp/build/tests/$other" ] && fail "$other was built"
done
if grep -q -i '^GTest' "$tmp/build/CMakeCache.txt"; then
  fail "configuring looked for GoogleTest"
fi

[ $failures -eq 0 ] && echo PASS
exit $((failures > 0))
