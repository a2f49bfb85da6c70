#!/usr/bin/env bash
# run_fuzz.sh BUILD [SECONDS]
# Runs every fuzz target of BUILD (configured with -DZARN_FUZZ=ON) for
# SECONDS seconds (default 60), all at the same time. Each corpus grows in
# BUILD/fuzz-corpus/<target>, seeded with tests/fuzz/seeds/<target>, the
# kept regressions and, for the reader and the script target, the test and
# example scripts (copied here, not kept twice in the tree); those two also
# get the words of the language (script.dict). The program target takes
# inputs of up to 4 KB: a generated program takes a byte or more for each of
# its many decisions. A crash leaves its input in
# BUILD/fuzz-crashes/<target>/ and fails the run; once the fault is fixed,
# keep the input as tests/fuzz/regressions/<target>/NAME, a name that says
# what it does.
set -u
build=$(realpath "$1")
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
targets=(argscan envblock lexer program script variable)

pids=()
for t in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$t
  crashes=$build/fuzz-crashes/$t
  mkdir -p "$corpus" "$crashes"
  for f in "$here/seeds/$t"/* "$here/regressions/$t"/*; do
    [ -f "$f" ] && cp "$f" "$corpus/"
  done
  for f in "$root"/tests/scripts/*.zsc "$root"/examples/*.zsc; do
    [ -f "$f" ] || continue
    case $t in
      script) cp "$f" "$corpus/" ;;
      lexer) { printf '\0'; cat "$f"; } > "$corpus/$(basename "$f")" ;;  # first byte: no key
    esac
  done
  options=()
  case $t in
    script | lexer) options+=(-dict="$here/script.dict") ;;
    program) options+=(-max_len=4096) ;;
  esac
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 "${options[@]}" \
    -artifact_prefix="$crashes/" "$corpus" > "$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$build/fuzz-$t.log" | tail -n 1)"
  else
    echo "fuzz_$t: FAILED (log: $build/fuzz-$t.log, input: $build/fuzz-crashes/$t/)"
    grep -E 'fuzz check failed|ERROR:|SUMMARY:' "$build/fuzz-$t.log" | head -n 5
    status=1
  fi
done
exit $status
