#!/usr/bin/env bash
# The regression corpus: generated programs whose output, recorded from the
# shell, every later build must reproduce (tests/corpus/README.md).
#
# corpus.sh check ZCORPUS ZARN BUNDLE
#   Writes every program of the bundle into one fresh folder, types all their
#   command lines into one shell in stream mode (standard error mixed in), and
#   compares what the shell printed for each with the recording. A program
#   that differs is reported with its files and a diff; the shell must end
#   with status 0.
#
# corpus.sh record ZCORPUS ZARN SANITIZED_ZARN [FIRST BUNDLES PER_BUNDLE]
#   Generates PER_BUNDLE programs for each of BUNDLES bundles (seeds from
#   FIRST; defaults 1, 10, 300) and runs each alone, in a fresh folder: twice
#   through ZARN and once through SANITIZED_ZARN (the build of
#   make test-sanitize). A program is kept when the three runs print the
#   same, end with status 0 and within the time limit, and write nothing to
#   standard error. Then each bundle is checked as `check` runs it, in both
#   builds, and a program whose output there differs from its own run is
#   left out too. The bundles are written anew into tests/corpus/bundles.
#   Rejected programs are listed, with their reason, in REJECTS (default
#   /tmp/corpus-rejects/list); beside it a folder for each holds its files,
#   its command line, and what the release build (.1) and the sanitized one
#   (.3) printed on standard output and standard error.
#
# corpus.sh stats ZCORPUS ZARN BUNDLE...
#   Makes the programs of the bundles again with probe lines (ProgramGenerator.h),
#   runs them and counts what they exercise: errors, exec, rewrites, deep
#   recursion, GOTOs out of, into and back in loops, exec in indexes,
#   arguments, conditions and FOR limits. For judging the generator; no test
#   depends on these figures.
set -u
export LC_ALL=C
unset ZARN_DRIVES ZARN_MEM_BUDGET
here=$(cd "$(dirname "$0")" && pwd)

# check_bundle ZCORPUS ZARN BUNDLE: 0 when every program printed what was recorded.
check_bundle() {
  local zcorpus zarn bundle=$3 work status result
  zcorpus=$(realpath "$1"); zarn=$(realpath "$2")
  work=$(mktemp -d -t zarn-corpus.XXXXXX)
  mkdir "$work/run"
  if ! "$zcorpus" extract "$bundle" "$work/run" > "$work/commands"; then
    rm -rf "$work"; return 2
  fi
  (cd "$work/run" && timeout 600 "$zarn" < "$work/commands" > "$work/transcript" 2>&1)
  status=$?
  "$zcorpus" check "$bundle" "$work/transcript" "$work/run"
  result=$?
  if [ $status -ne 0 ]; then
    echo "zarn ended with status $status; the end of what it printed:"
    tail -n 20 "$work/transcript"
    result=1
  fi
  chmod -R u+w "$work"; rm -rf "$work"
  return $result
}

# run_alone ID PASS ZARN LIMIT: one program alone in a fresh folder; leaves
# $work/ID.PASS/{out,err,status}.
run_alone() {
  local id=$1 pass=$2 zarn=$3 limit=$4 dir=$work/$1.$2
  mkdir -p "$dir/run"
  "$zcorpus" extract "$work/candidates" "$dir/run" "$id" > "$dir/command" || return 1
  (cd "$dir/run" && timeout "$limit" "$zarn" < "$dir/command" > "$dir/transcript" 2> "$dir/err")
  echo $? > "$dir/status"
  "$zcorpus" cut "$work/candidates" "$dir/transcript" "$dir/run" "$id" > "$dir/out"
}

# judge ID: keeps the output of a program that behaves, or lists why not.
judge() {
  local id=$1 reason=
  run_alone "$id" 1 "$zarn" 20
  run_alone "$id" 2 "$zarn" 20
  run_alone "$id" 3 "$sanitized" 120
  for pass in 1 2 3; do
    local s; s=$(cat "$work/$id.$pass/status")
    if [ "$s" = 124 ]; then reason="no end within the time limit (pass $pass)"; break; fi
    if [ "$s" != 0 ]; then reason="status $s (pass $pass)"; break; fi
    if [ -s "$work/$id.$pass/err" ]; then reason="standard error (pass $pass)"; break; fi
  done
  if [ -z "$reason" ] && ! cmp -s "$work/$id.1/out" "$work/$id.2/out"; then reason="two runs differ"; fi
  if [ -z "$reason" ] && ! cmp -s "$work/$id.1/out" "$work/$id.3/out"; then reason="the sanitized build differs"; fi
  if [ -z "$reason" ] && [ "$(wc -c < "$work/$id.1/out")" -gt 40000 ]; then reason="output too long"; fi
  if [ -n "$reason" ]; then
    echo "$id: $reason" >> "$rejects"
    local keep; keep=$(dirname "$rejects")/$id
    mkdir -p "$keep"
    "$zcorpus" extract "$work/candidates" "$keep" "$id" > "$keep/command"
    for pass in 1 3; do
      cp "$work/$id.$pass/transcript" "$keep/transcript.$pass" 2>/dev/null
      cp "$work/$id.$pass/err" "$keep/err.$pass" 2>/dev/null
    done
  else
    cp "$work/$id.1/out" "$work/outputs/$id.out"
  fi
  chmod -R u+w "$work/$id".*; rm -rf "$work/$id".*
}

case ${1:-} in
  check)
    [ $# -eq 4 ] || { echo "usage: corpus.sh check ZCORPUS ZARN BUNDLE"; exit 2; }
    check_bundle "$2" "$3" "$4"
    exit $?
    ;;
  record)
    [ $# -ge 4 ] || { echo "usage: corpus.sh record ZCORPUS ZARN SANITIZED_ZARN [FIRST BUNDLES PER_BUNDLE]"; exit 2; }
    zcorpus=$(realpath "$2"); zarn=$(realpath "$3"); sanitized=$(realpath "$4")
    first=${5:-1}; bundles=${6:-10}; per=${7:-300}
    rejects=${REJECTS:-/tmp/corpus-rejects/list}
    mkdir -p "$(dirname "$rejects")"; : > "$rejects"
    rm -rf "$(dirname "$rejects")"/P[0-9][0-9][0-9][0-9][0-9]  # the folders of an earlier list
    rm -f "$here"/bundles/*.bundle
    export -f run_alone judge
    for ((b = 0; b < bundles; b++)); do
      work=$(mktemp -d -t zarn-corpus.XXXXXX); mkdir "$work/outputs"
      export work zcorpus zarn sanitized rejects
      start=$((first + b * per))
      "$zcorpus" generate $start $per > "$work/candidates"
      grep '^=== ' "$work/candidates" | cut -c5- | xargs -P "${JOBS:-3}" -I{} bash -c 'judge {}'
      name=$(printf '%02d' $((start / per + 1)))
      bundle=$here/bundles/$name.bundle
      mkdir -p "$here/bundles"
      "$zcorpus" fill "$work/candidates" "$work/outputs" > "$bundle"
      # Programs that print otherwise after the others than alone are left out.
      for build in "$zarn" "$sanitized"; do
        while ! check_bundle "$zcorpus" "$build" "$bundle" > "$work/check" 2>&1; do
          bad=$(sed -n 's/^FAIL \([^:]*\):.*/\1/p' "$work/check")
          [ -n "$bad" ] || { cat "$work/check"; exit 1; }
          for id in $bad; do
            echo "$id: differs after the other programs ($(basename "$build"))" >> "$rejects"
            rm -f "$work/outputs/$id.out"
          done
          "$zcorpus" fill "$work/candidates" "$work/outputs" > "$bundle"
        done
      done
      echo "$(basename "$bundle"): $(grep -c '^=== ' "$bundle") programs"
      rm -rf "$work"
    done
    echo "rejected: $(wc -l < "$rejects") (see $rejects)"
    ;;
  stats)
    [ $# -ge 4 ] || { echo "usage: corpus.sh stats ZCORPUS ZARN BUNDLE..."; exit 2; }
    zcorpus=$(realpath "$2"); zarn=$(realpath "$3"); shift 3
    work=$(mktemp -d -t zarn-corpus.XXXXXX); mkdir "$work/outputs"
    for bundle in "$@"; do
      name=$(basename "$bundle" .bundle)
      "$zcorpus" probes "$bundle" > "$work/$name.probes"
      mkdir "$work/$name"
      "$zcorpus" extract "$work/$name.probes" "$work/$name" > "$work/$name.commands"
      (cd "$work/$name" && timeout 600 "$zarn" < "$work/$name.commands" > "$work/$name.transcript" 2>&1)
      "$zcorpus" split "$work/$name.probes" "$work/$name.transcript" "$work/$name" "$work/outputs"
      cat "$work/$name.probes" >> "$work/sources"
    done
    cd "$work/outputs"
    count() { grep -l -e "$1" ./*.out | wc -l; }
    echo "programs:                          $(ls | wc -l)"
    echo "stop with an error report:         $(count '^|Error running script')"
    echo "run exec (of anything):            $(count '^|@exec')"
    echo "run a sub-script with exec:        $(grep -l '^|[abc]0\.[0-9]* args' ./*.out | wc -l)"
    echo "run a script that rewrites them:   $(count '^|r wrote\|^|r removes')"
    echo "recursion deeper than 10:          $(awk '/^\|@depth /{d=$2+0; f=FILENAME; if (!(f in lo) || d < lo[f]) lo[f]=d; if (!(f in hi) || d > hi[f]) hi[f]=d}
                                                  END{n=0; for (f in hi) if (hi[f]-lo[f]+1 > 10) n++; print n}' ./*.out)"
    echo "GOTO out of a loop:                $(count '^|@goto out')"
    echo "GOTO into a loop:                  $(count '^|@goto in')"
    echo "GOTO back (bounded):               $(count '^|@goto back')"
    for context in index argument condition limit; do
      printf 'exec in %-10s                 %s\n' "$context:" "$(count "^|@exec.* $context")"
    done
    echo "loops whose statements change type: $(awk '/^=== /{id=$2} /% 4 \+ 1\]|elseif [a-z0-9.]+ % 3 = 0/{seen[id]=1} END{n=0; for (i in seen) n++; print n}' "$work/sources") (programs)"
    echo "error kinds:"
    grep -h -o '^|Error running script.*: [^.]*' ./*.out | sed 's/.*) : //; s/.*ZSC. : //' | sort | uniq -c | sort -rn
    rm -rf "$work"
    ;;
  *)
    echo "usage: corpus.sh check ZCORPUS ZARN BUNDLE | record ZCORPUS ZARN SANITIZED_ZARN [FIRST BUNDLES PER_BUNDLE]"
    exit 2
    ;;
esac
