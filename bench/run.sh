#!/usr/bin/env bash
# make bench: times ZARN against the shells and interpreters people would
# pick instead, on the same programs, in one run, and prints one table of
# median seconds and ZARN's ratio to each peer (lower is better).
#
#   bench/run.sh [ZARN_BINARY]     (BENCH_QUICK=1 for small sizes)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarn=$(cd "$(dirname "${1:-$here/../build/zarn}")" && pwd)/$(basename "${1:-zarn}")
programs=$here/programs

# Peers come from Debian's packages; install what is missing.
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

# Sizes where every run takes a measurable time. arrays stays below 46341:
# ZARN integers are 32-bit, and i * i must not wrap for the results to agree.
declare -A size=([loop]=1000000 [fib]=25 [strings]=200000 [arrays]=40000 [files]=100000 [start]=0)
if [ "${BENCH_QUICK:-0}" = 1 ]; then
  size=([loop]=100000 [fib]=18 [strings]=20000 [arrays]=10000 [files]=10000 [start]=0)
fi
benches=(loop fib strings arrays files start)
peers=(bash dash lua python3 yabasic bwbasic)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$programs"/* "$work/"
cd "$work"

# The command line that runs one program; the result is its last output line.
command_for() {
  local lang=$1 bench=$2 n=${size[$2]}
  case $lang in
    zarn) echo "printf '%s\\n' '$bench.zsc $n' | $zarn | sed -n 5p" ;;
    bash) echo "bash $bench.sh $n" ;;
    dash) echo "dash $bench.sh $n" ;;
    lua) echo "lua5.4 $bench.lua $n" ;;
    python3) echo "python3 $bench.py $n" ;;
    yabasic) echo "yabasic $bench.yab $n" ;;
    bwbasic) [ -f "$bench.bas" ] && echo "N=$n bwbasic $bench.bas < /dev/null" || true ;;
  esac
}
result_of() { bash -c "$1" 2>/dev/null | sed 's/^ *//; s/ *$//; s/  */ /g; /^$/d' | tail -n 1; }

echo "ZARN benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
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
# rounds. The shells and bwbasic are slow: one run per round for them, five
# after a warm-up for the others. Every program runs on the same processor
# (BENCH_CPU, default the last one).
pin=""
if command -v taskset >/dev/null 2>&1; then
  pin="taskset -c ${BENCH_CPU:-$(($(nproc) - 1))}"
fi
rounds=${BENCH_ROUNDS:-3}
# Appends the run times of a hyperfine result to a file, one per line.
collect() { python3 -c 'import json,sys; print("\n".join("%.6f" % t for t in json.load(open(sys.argv[1]))["results"][0]["times"]))' "$1" >> "$2"; }
median_of() { python3 -c 'import statistics,sys; v=[float(l) for l in open(sys.argv[1]) if l.strip()]; print("%.4f" % statistics.median(v) if v else "fail")' "$1"; }
declare -A secs
for b in "${benches[@]}"; do
  for ((r = 1; r <= rounds; r++)); do
    for p in zarn "${peers[@]}"; do
      cmd=$(command_for "$p" "$b"); [ -n "$cmd" ] || continue
      # Timed without the filter that picks ZARN's result line (a pipe and a
      # process more than the peers have); the command line comes in as a
      # here-string, as the peers get their size as an argument.
      [ "$p" = zarn ] && cmd="$zarn <<< '$b.zsc ${size[$b]}'"
      case $p in bash|dash|bwbasic) opts=(--warmup 0 --runs 1) ;; *) opts=(--warmup 1 --runs 5) ;; esac
      hyperfine -N "${opts[@]}" --export-json "$work/h.json" "$pin bash -c \"$cmd\"" >/dev/null 2>&1 \
        && collect "$work/h.json" "$work/times.$b.$p" || true
    done
  done
  for p in zarn "${peers[@]}"; do
    [ -n "$(command_for "$p" "$b")" ] || continue
    if [ -f "$work/times.$b.$p" ]; then secs[$b,$p]=$(median_of "$work/times.$b.$p"); else secs[$b,$p]=fail; fi
  done
done

# 3. Peak resident memory of ZARN.
declare -A rss
for b in "${benches[@]}"; do
  n=${size[$b]}
  kb=$(printf '%s\n' "$b.zsc $n" | /usr/bin/time -f %M "$zarn" 2>&1 >/dev/null | tail -n 1)
  rss[$b]=$kb
done

printf '%-8s %9s' bench zarn
for p in "${peers[@]}"; do printf ' %9s' "$p"; done
printf ' %8s' "RSS(MiB)"
for p in "${peers[@]}"; do printf ' %9s' "z/$p"; done
echo
for b in "${benches[@]}"; do
  printf '%-8s %9s' "$b" "${secs[$b,zarn]}"
  for p in "${peers[@]}"; do printf ' %9s' "${secs[$b,$p]:-n/a}"; done
  printf ' %8s' "$(awk -v k="${rss[$b]}" 'BEGIN{printf "%.1f", k/1024}')"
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
echo "sizes: loop ${size[loop]}, fib ${size[fib]}, strings ${size[strings]}, arrays ${size[arrays]}, files ${size[files]}"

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
  (cd "$work/w$n" && python3 -c 'import sys
for i in range(int(sys.argv[1])):
    open("f%06d.txt" % i, "w").write("x" * (i % 100))' "$n")
  z=$(printf 'walk.zsc w%s\n' "$n" | "$zarn" | sed -n 5p | sed 's/ *$//')
  q=$(python3 walk.py "w$n")
  [ "$z" = "$q" ] || { echo "MISMATCH walk $n: zarn '$z', python3 '$q'"; status=1; }
  rm -f "$work"/wt.*
  for ((r = 1; r <= rounds; r++)); do
    hyperfine -N --warmup 1 --runs 5 --export-json "$work/h.json" \
      "$pin bash -c \"$zarn <<< 'walk.zsc w$n'\"" >/dev/null 2>&1 && collect "$work/h.json" "$work/wt.zarn" || true
    hyperfine -N --warmup 1 --runs 5 --export-json "$work/h.json" \
      "$pin python3 walk.py w$n" >/dev/null 2>&1 && collect "$work/h.json" "$work/wt.python3" || true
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
