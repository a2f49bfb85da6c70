#!/usr/bin/env bash
# make bench: times ZARN against the shells and interpreters people would
# pick instead, on the same programs, in one run, and prints one table of
# median seconds and ZARN's ratio to each peer (lower is better).
#
#   bench/run.sh [ZARN_BINARY]     (BENCH_QUICK=1 for small sizes, BENCH_LONG=1 for fib 30)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarn=$(cd "$(dirname "${1:-$here/../build/zarn}")" && pwd)/$(basename "${1:-zarn}")
programs=$here/programs

# Peers come from Debian's packages; install what is missing. gawk, mawk and
# tclsh join where they are installed (installing gawk would change what
# `awk` names on the machine).
need=()
for pair in lua5.4:lua5.4 yabasic:yabasic bwbasic:bwbasic dash:dash hyperfine:hyperfine python3:python3; do
  cmd=${pair%%:*}; pkg=${pair##*:}
  command -v "$cmd" >/dev/null 2>&1 || need+=("$pkg")
done
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >/dev/null && apt-get install -y "${need[@]}" >/dev/null
fi

# Every peer runs by its interpreter's own binary: a version manager's shim
# in front of python3 starts it ten times slower than the program itself.
declare -A bin
real_of() { command -v "$1" >/dev/null 2>&1 && readlink -f "$(command -v "$1")" || true; }
bin[bash]=$(real_of bash); bin[dash]=$(real_of dash); bin[lua]=$(real_of lua5.4)
bin[python3]=$(python3 -c 'import os, sys; print(os.path.realpath(sys.executable))' 2>/dev/null || true)
bin[yabasic]=$(real_of yabasic); bin[bwbasic]=$(real_of bwbasic)
bin[gawk]=$(real_of gawk); bin[mawk]=$(real_of mawk); bin[tclsh]=$(real_of tclsh)
peers=()
for p in bash dash lua python3 yabasic bwbasic gawk mawk tclsh; do [ -n "${bin[$p]}" ] && peers+=("$p"); done

# Sizes where every run takes a measurable time (BENCH_QUICK=1: small ones,
# BENCH_LONG=1: fib 30). The arrays hold (i % 1000)^2, which fits ZARN's
# 32-bit integers at every size. text is a generated file of that many MB.
declare -A size=([loop]=1000000 [loop10m]=10000000 [fib]=27 [strings]=200000 [arrays10k]=10000
  [arrays100k]=100000 [arrays1m]=1000000 [files]=100000 [text]=50 [start]=0)
if [ "${BENCH_QUICK:-0}" = 1 ]; then
  size=([loop]=100000 [loop10m]=1000000 [fib]=20 [strings]=20000 [arrays10k]=10000 [arrays100k]=30000
    [arrays1m]=100000 [files]=10000 [text]=2 [start]=0)
fi
[ "${BENCH_LONG:-0}" = 1 ] && size[fib]=30
benches=(loop loop10m fib strings arrays10k arrays100k arrays1m files text start)
# The program a benchmark runs, and the peers too slow to time at its size.
program_of() { case $1 in loop10m) echo loop ;; arrays*) echo arrays ;; *) echo "$1" ;; esac; }
too_slow() {
  case $1 in
    loop10m | arrays1m | text) [[ $2 =~ ^(bash|dash|bwbasic)$ ]] ;;
    *) return 1 ;;
  esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$programs"/* "$work/"
cd "$work"
"${bin[python3]}" maketext.py text.txt "${size[text]}"

# The argument of a program: its size, or for text the input file.
arg_of() { [ "$1" = text ] && echo text.txt || echo "${size[$1]}"; }
# The command line that runs one program; the result is its last output line.
command_for() {
  local lang=$1 bench=$2 prog n
  prog=$(program_of "$bench"); n=$(arg_of "$bench")
  too_slow "$bench" "$lang" && return 0
  case $lang in
    zarn) echo "printf '%s\\n' '$prog.zsc $n' | $zarn | sed -n 5p" ;;
    bash | dash) [ -f "$prog.sh" ] && echo "${bin[$lang]} $prog.sh $n" || true ;;
    lua) echo "${bin[lua]} $prog.lua $n" ;;
    python3) echo "${bin[python3]} $prog.py $n" ;;
    yabasic) [ -f "$prog.yab" ] && echo "${bin[yabasic]} $prog.yab $n" || true ;;
    bwbasic) [ -f "$prog.bas" ] && echo "N=$n ${bin[bwbasic]} $prog.bas < /dev/null" || true ;;
    gawk | mawk) [ -f "$prog.awk" ] && echo "${bin[$lang]} -f $prog.awk $n" || true ;;
    tclsh) [ -f "$prog.tcl" ] && echo "${bin[tclsh]} $prog.tcl $n" || true ;;
  esac
}
result_of() { bash -c "$1" 2>/dev/null | sed 's/^ *//; s/ *$//; s/  */ /g; /^$/d' | tail -n 1; }

echo "ZARN benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
echo "zarn: $zarn"
for p in "${peers[@]}"; do echo "$p: ${bin[$p]}"; done
echo

# 1. Results must agree.
status=0
for b in "${benches[@]}"; do
  expected=$(result_of "$(command_for zarn "$b")")
  # ZARN prints the script's output on the line after the echoed command
  # line; for start that is 0.
  for p in "${peers[@]}"; do
    cmd=$(command_for "$p" "$b"); [ -n "$cmd" ] || continue
    got=$(result_of "$cmd")
    if [ "$got" != "$expected" ]; then
      echo "MISMATCH $b: zarn '$expected', $p '$got'"; status=1
    fi
  done
done
[ $status = 0 ] && echo "All results agree."
echo

# 2. Medians. Other jobs on the machine come and go, so the programs of one
# benchmark are timed in turns: BENCH_ROUNDS rounds (default 3), each of
# which times ZARN and then every peer, so that a slow spell falls on all of
# them alike rather than on one. The median is taken over every run of all
# rounds. The shells, bwbasic and every program of the text job are slow:
# one run per round for them, five after a warm-up for the others. Every
# program runs on the same processor (BENCH_CPU, default the last one).
pin=""
if command -v taskset >/dev/null 2>&1; then
  pin="taskset -c ${BENCH_CPU:-$(($(nproc) - 1))}"
fi
rounds=${BENCH_ROUNDS:-3}
# Appends the run times of a hyperfine result to a file, one per line.
collect() { "${bin[python3]}" -c 'import json,sys; print("\n".join("%.6f" % t for t in json.load(open(sys.argv[1]))["results"][0]["times"]))' "$1" >> "$2"; }
median_of() { "${bin[python3]}" -c 'import statistics,sys; v=[float(l) for l in open(sys.argv[1]) if l.strip()]; print("%.4f" % statistics.median(v) if v else "fail")' "$1"; }
declare -A secs
for b in "${benches[@]}"; do
  for ((r = 1; r <= rounds; r++)); do
    for p in zarn "${peers[@]}"; do
      cmd=$(command_for "$p" "$b"); [ -n "$cmd" ] || continue
      # Timed without the filter that picks ZARN's result line (a pipe and a
      # process more than the peers have); the command line comes in as a
      # here-string, as the peers get their size as an argument.
      [ "$p" = zarn ] && cmd="$zarn <<< '$(program_of "$b").zsc $(arg_of "$b")'"
      case $p in bash|dash|bwbasic) opts=(--warmup 0 --runs 1) ;; *) opts=(--warmup 1 --runs 5) ;; esac
      [ "$b" = text ] && opts=(--warmup 0 --runs 1)
      hyperfine -N "${opts[@]}" --export-json "$work/h.json" "$pin bash -c \"$cmd\"" >/dev/null 2>&1 \
        && collect "$work/h.json" "$work/times.$b.$p" || true
    done
  done
  for p in zarn "${peers[@]}"; do
    [ -n "$(command_for "$p" "$b")" ] || continue
    if [ -f "$work/times.$b.$p" ]; then secs[$b,$p]=$(median_of "$work/times.$b.$p"); else secs[$b,$p]=fail; fi
  done
done

# 3. Peak resident memory of ZARN, and its instructions per unit of work
# (valgrind's callgrind, which does not depend on the machine's load) at the
# small sizes: per turn of loop, per call of fib, per element of arrays (both
# loops), per piece of strings, per line of files and text; start in all.
declare -A rss ipu
units_of() {
  case $1 in
    fib) "${bin[python3]}" -c 'import sys
def f(n):
    a, b = 0, 1
    for _ in range(n): a, b = b, a + b
    return a
print(2 * f(int(sys.argv[1]) + 1) - 1)' "$2" ;;
    start) echo 1 ;;
    text) wc -l < "$3" ;;
    *) echo "$2" ;;
  esac
}
declare -A cgsize=([loop]=100000 [loop10m]=100000 [fib]=18 [strings]=20000 [arrays10k]=10000
  [arrays100k]=100000 [arrays1m]=1000000 [files]=10000 [text]=1 [start]=0)
"${bin[python3]}" maketext.py small.txt 1
for b in "${benches[@]}"; do
  prog=$(program_of "$b")
  kb=$(printf '%s\n' "$prog.zsc $(arg_of "$b")" | /usr/bin/time -f %M "$zarn" 2>&1 >/dev/null | tail -n 1)
  rss[$b]=$kb
  ipu[$b]=n/a
  if command -v valgrind >/dev/null 2>&1 && [ "$b" != loop10m ] && [ "$b" != arrays1m ]; then
    a=${cgsize[$b]}; [ "$b" = text ] && a=small.txt
    ir=$(printf '%s\n' "$prog.zsc $a" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$zarn" 2>&1 >/dev/null |
      sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
    u=$(units_of "$b" "$a" small.txt)
    [ -n "$ir" ] && ipu[$b]=$(awk -v i="$ir" -v u="$u" 'BEGIN{ printf "%.0f", i / u }')
  fi
done

printf '%-10s %9s' bench zarn
for p in "${peers[@]}"; do printf ' %9s' "$p"; done
printf ' %8s %9s' "RSS(MiB)" "Ir/unit"
for p in "${peers[@]}"; do printf ' %9s' "z/$p"; done
echo
for b in "${benches[@]}"; do
  printf '%-10s %9s' "$b" "${secs[$b,zarn]}"
  for p in "${peers[@]}"; do printf ' %9s' "${secs[$b,$p]:-n/a}"; done
  printf ' %8s %9s' "$(awk -v k="${rss[$b]}" 'BEGIN{printf "%.1f", k/1024}')" "${ipu[$b]}"
  for p in "${peers[@]}"; do
    v=${secs[$b,$p]:-}
    if [[ "$v" =~ ^[0-9.]+$ ]] && [[ "${secs[$b,zarn]}" =~ ^[0-9.]+$ ]]; then
      printf ' %9s' "$(awk -v z="${secs[$b,zarn]}" -v q="$v" 'BEGIN{ if (q > 0) printf "%.3f", z/q; else print "inf" }')"
    else
      printf ' %9s' n/a
    fi
  done
  echo
done
echo
sizes="sizes:"
for b in "${benches[@]}"; do sizes+=" $b ${size[$b]}"; done
echo "$sizes (text in MB)"

# 4. The directory walk: findfirst/findnext over folders of ordinary files,
# against Python's os.scandir with a stat of each entry and `ls -l`, timed
# in turns as above. The last column is ZARN's time per file beyond its time
# for an empty folder: linear means it stays the same.
walk_sizes=(0 1000 5000 20000)
[ "${BENCH_QUICK:-0}" = 1 ] && walk_sizes=(0 200 1000 4000)
echo
printf '%-11s %9s %9s %9s %9s %12s\n' walk zarn python3 "ls -l" z/python3 "zarn us/file"
empty=0
for n in "${walk_sizes[@]}"; do
  mkdir "$work/w$n"
  (cd "$work/w$n" && "${bin[python3]}" -c 'import sys
for i in range(int(sys.argv[1])):
    open("f%06d.txt" % i, "w").write("x" * (i % 100))' "$n")
  z=$(printf 'walk.zsc w%s\n' "$n" | "$zarn" | sed -n 5p | sed 's/ *$//')
  q=$("${bin[python3]}" walk.py "w$n")
  [ "$z" = "$q" ] || { echo "MISMATCH walk $n: zarn '$z', python3 '$q'"; status=1; }
  rm -f "$work"/wt.*
  for ((r = 1; r <= rounds; r++)); do
    hyperfine -N --warmup 1 --runs 5 --export-json "$work/h.json" \
      "$pin bash -c \"$zarn <<< 'walk.zsc w$n'\"" >/dev/null 2>&1 && collect "$work/h.json" "$work/wt.zarn" || true
    hyperfine -N --warmup 1 --runs 5 --export-json "$work/h.json" \
      "$pin ${bin[python3]} walk.py w$n" >/dev/null 2>&1 && collect "$work/h.json" "$work/wt.python3" || true
    hyperfine -N --warmup 1 --runs 5 --export-json "$work/h.json" \
      "$pin bash -c 'ls -l w$n > /dev/null'" >/dev/null 2>&1 && collect "$work/h.json" "$work/wt.ls" || true
  done
  zs=$(median_of "$work/wt.zarn"); ps=$(median_of "$work/wt.python3"); ls_=$(median_of "$work/wt.ls")
  [ "$n" = 0 ] && empty=$zs
  printf '%-11s %9s %9s %9s %9s %12s\n' "$n files" "$zs" "$ps" "$ls_" \
    "$(awk -v z="$zs" -v q="$ps" 'BEGIN{ if (q > 0) printf "%.3f", z/q; else print "n/a" }')" \
    "$(awk -v z="$zs" -v e="$empty" -v n="$n" 'BEGIN{ if (n > 0) printf "%.2f", (z - e) * 1e6 / n; else print "-" }')"
done
exit $status
