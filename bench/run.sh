#!/usr/bin/env bash
# make bench: times ZARN against the shells and interpreters people would
# pick instead, on the same programs, in one run, and prints one table of
# median seconds and ZARN's ratio to each peer (lower is better), then
# ZARN's memory per recursion level, the size of its interpreter, ZARN.EXE
# under DOSBox against the host build, and the table of targets, which it
# also writes as Markdown beside the binary (bench-report.md).
#
#   bench/run.sh [ZARN_BINARY [DOS_BUILD]]
#   BENCH_QUICK=1: small sizes; BENCH_DOS=0: no DOSBox (DOS_BUILD holds
#   ZARN.EXE and CHILD.COM); BENCH_ROUNDS, BENCH_CPU: see section 2.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
zarn=$(cd "$(dirname "${1:-$here/../build/zarn}")" && pwd)/$(basename "${1:-zarn}")
dos_build=$(realpath -m "${2:-$top/build-dos}")
programs=$here/programs
report=$(dirname "$zarn")/bench-report.md

# Peers come from Debian's packages; install what is missing. mawk and tclsh
# join where they are installed; gawk comes unpacked into a folder of its
# own (below).
need=()
for pair in lua5.4:lua5.4 yabasic:yabasic bwbasic:bwbasic dash:dash hyperfine:hyperfine python3:python3; do
  cmd=${pair%%:*}; pkg=${pair##*:}
  command -v "$cmd" >/dev/null 2>&1 || need+=("$pkg")
done
[ -x /usr/bin/time ] || need+=(time)
export DEBIAN_FRONTEND=noninteractive
if [ ${#need[@]} -gt 0 ]; then
  apt-get update >/dev/null && apt-get install -y "${need[@]}" >/dev/null
fi

# gawk: installing its package would change what `awk` names on the machine,
# so unless a gawk is on the PATH, Debian's package and those of the
# libraries it needs that the machine lacks are fetched with `apt-get
# download` into build-peers/gawk and unpacked there with `dpkg -x`; gawk
# runs from there with LD_LIBRARY_PATH naming the unpacked libraries.
gawk_libs=""
private_gawk() {
  local dir=${BENCH_PEERS:-$top/build-peers}/gawk pkg
  if [ ! -x "$dir/usr/bin/gawk" ]; then
    rm -rf "$dir"; mkdir -p "$dir/debs"
    ( cd "$dir/debs"
      apt-get download gawk >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get download gawk >/dev/null 2>&1; } || exit 1
      for pkg in $(apt-cache depends gawk | sed -n 's/^ *|\{0,1\}\(Pre\)\{0,1\}Depends: \([^<].*\)/\2/p'); do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
          apt-get download "$pkg" >/dev/null 2>&1 || exit 1
      done ) || { echo "gawk: apt-get download failed; gawk left out" >&2; rm -rf "$dir"; return 0; }
    for pkg in "$dir"/debs/*.deb; do dpkg -x "$pkg" "$dir"; done
  fi
  gawk_libs=$(find "$dir" -name '*.so*' -printf '%h\n' | sort -u | paste -sd: -)
  if LD_LIBRARY_PATH=$gawk_libs ldd "$dir/usr/bin/gawk" | grep -q 'not found'; then
    echo "gawk: libraries missing: $(LD_LIBRARY_PATH=$gawk_libs ldd "$dir/usr/bin/gawk" | grep 'not found' | tr -s ' \n' ' '); gawk left out" >&2
    return 0
  fi
  bin[gawk]=$dir/usr/bin/gawk
}

# Every peer runs by its interpreter's own binary: a version manager's shim
# in front of python3 starts it ten times slower than the program itself.
declare -A bin
real_of() { command -v "$1" >/dev/null 2>&1 && readlink -f "$(command -v "$1")" || true; }
bin[bash]=$(real_of bash); bin[dash]=$(real_of dash); bin[lua]=$(real_of lua5.4)
bin[python3]=$(python3 -c 'import os, sys; print(os.path.realpath(sys.executable))' 2>/dev/null || true)
bin[yabasic]=$(real_of yabasic); bin[bwbasic]=$(real_of bwbasic)
bin[gawk]=$(real_of gawk); [ -n "${bin[gawk]}" ] || private_gawk
bin[mawk]=$(real_of mawk); bin[tclsh]=$(real_of tclsh)
peers=()
for p in bash dash lua python3 yabasic bwbasic gawk mawk tclsh; do [ -n "${bin[$p]}" ] && peers+=("$p"); done

# Sizes where every run takes a measurable time (BENCH_QUICK=1: small ones).
# The arrays hold (i % 1000)^2, which fits ZARN's 32-bit integers at every
# size. text is a generated file of that many MB.
declare -A size=([loop]=1000000 [loop10m]=10000000 [fib]=27 [fib30]=30 [strings]=200000 [arrays10k]=10000
  [arrays100k]=100000 [arrays1m]=1000000 [files]=100000 [text]=50 [start]=0)
if [ "${BENCH_QUICK:-0}" = 1 ]; then
  size=([loop]=100000 [loop10m]=1000000 [fib]=20 [fib30]=22 [strings]=20000 [arrays10k]=10000 [arrays100k]=30000
    [arrays1m]=100000 [files]=10000 [text]=2 [start]=0)
fi
benches=(loop loop10m fib fib30 strings arrays10k arrays100k arrays1m files text start)
# The program a benchmark runs, and the peers too slow to time at its size.
program_of() { case $1 in loop10m) echo loop ;; fib30) echo fib ;; arrays*) echo arrays ;; *) echo "$1" ;; esac; }
too_slow() {
  case $1 in
    loop10m | fib30 | arrays1m | text) [[ $2 =~ ^(bash|dash|bwbasic)$ ]] ;;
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
    gawk) [ -f "$prog.awk" ] && echo "${gawk_libs:+LD_LIBRARY_PATH=$gawk_libs }${bin[gawk]} -f $prog.awk $n" || true ;;
    mawk) [ -f "$prog.awk" ] && echo "${bin[mawk]} -f $prog.awk $n" || true ;;
    tclsh) [ -f "$prog.tcl" ] && echo "${bin[tclsh]} $prog.tcl $n" || true ;;
  esac
}
result_of() { bash -c "$1" 2>/dev/null | sed 's/^ *//; s/ *$//; s/  */ /g; /^$/d' | tail -n 1; }

echo "ZARN benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
echo "zarn: $zarn"
for p in "${peers[@]}"; do echo "$p: ${bin[$p]}"; done
echo

# 1. Results must agree: the last line each program prints, and for text
# the file of the lines it wrote (out.txt), byte for byte. A ratio is only
# given for a peer that agrees.
status=0
declare -A agree
for b in "${benches[@]}"; do
  rm -f out.txt
  expected=$(result_of "$(command_for zarn "$b")")
  # ZARN prints the script's output on the line after the echoed command
  # line; for start that is 0.
  [ "$b" = text ] && { mv out.txt out.zarn.txt 2>/dev/null || : > out.zarn.txt; }
  for p in "${peers[@]}"; do
    cmd=$(command_for "$p" "$b"); [ -n "$cmd" ] || continue
    rm -f out.txt
    got=$(result_of "$cmd")
    agree[$b,$p]=1
    if [ "$got" != "$expected" ]; then
      echo "MISMATCH $b: zarn '$expected', $p '$got'"; status=1; agree[$b,$p]=0
    elif [ "$b" = text ] && ! cmp -s out.txt out.zarn.txt; then
      echo "MISMATCH $b: out.txt of $p differs from zarn's"; status=1; agree[$b,$p]=0
    fi
  done
done
[ $status = 0 ] && echo "All results agree (text: counts and output files)."
[ -f out.zarn.txt ] && echo "text: $(wc -l < text.txt) lines, $(wc -c < text.txt) bytes; zarn prints '$(result_of "$(command_for zarn text)")', writes $(wc -c < out.zarn.txt) bytes"
rm -f out.txt out.zarn.txt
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
declare -A cgsize=([loop]=100000 [fib]=18 [strings]=20000 [arrays10k]=10000
  [arrays100k]=100000 [arrays1m]=1000000 [files]=10000 [text]=1 [start]=0)
"${bin[python3]}" maketext.py small.txt 1
for b in "${benches[@]}"; do
  prog=$(program_of "$b")
  kb=$(printf '%s\n' "$prog.zsc $(arg_of "$b")" | /usr/bin/time -f %M "$zarn" 2>&1 >/dev/null | tail -n 1)
  rss[$b]=$kb
  ipu[$b]=n/a
  if command -v valgrind >/dev/null 2>&1 && [[ ! $b =~ ^(loop10m|fib30|arrays1m)$ ]]; then
    a=${cgsize[$b]}; [ "$b" = text ] && a=small.txt
    ir=$(printf '%s\n' "$prog.zsc $a" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$zarn" 2>&1 >/dev/null |
      sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
    u=$(units_of "$b" "$a" small.txt)
    [ -n "$ir" ] && ipu[$b]=$(awk -v i="$ir" -v u="$u" 'BEGIN{ printf "%.0f", i / u }')
  fi
done

# ZARN's median time over the peer's, for a peer whose results agreed.
ratio_of() {
  local v=${secs[$1,$2]:-} z=${secs[$1,zarn]:-}
  if [ -z "$v" ]; then echo n/a
  elif [ "${agree[$1,$2]:-0}" != 1 ]; then echo differs
  elif [[ "$v" =~ ^[0-9.]+$ ]] && [[ "$z" =~ ^[0-9.]+$ ]]; then
    awk -v z="$z" -v q="$v" 'BEGIN{ if (q > 0) printf "%.3f", z/q; else print "inf" }'
  else echo n/a
  fi
}
printf '%-10s %9s' bench zarn
for p in "${peers[@]}"; do printf ' %9s' "$p"; done
printf ' %8s %9s' "RSS(MiB)" "Ir/unit"
for p in "${peers[@]}"; do printf ' %9s' "z/$p"; done
echo
for b in "${benches[@]}"; do
  printf '%-10s %9s' "$b" "${secs[$b,zarn]}"
  for p in "${peers[@]}"; do printf ' %9s' "${secs[$b,$p]:-n/a}"; done
  printf ' %8s %9s' "$(awk -v k="${rss[$b]}" 'BEGIN{printf "%.1f", k/1024}')" "${ipu[$b]}"
  for p in "${peers[@]}"; do printf ' %9s' "$(ratio_of "$b" "$p")"; done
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

# 5. Memory per recursion level: ZARN's peak resident memory (the median of
# three runs) for a script that calls itself to depth N, less that for depth
# 0, divided by N, for N = 9,000 and 100,000. When a depth ends in "Out of
# stack space", the deepest one that works is found by halving the interval
# (a fresh process each time) and measured instead.
depth_ok() { [ "$(printf 'depth.zsc %s\n' "$1" | "$zarn" 2>/dev/null | sed -n 5p | tr -d ' ')" = "$1" ]; }
depth_rss() {
  local r v=()
  for r in 1 2 3; do v+=("$(printf 'depth.zsc %s\n' "$1" | /usr/bin/time -f %M "$zarn" 2>&1 >/dev/null | tail -n 1)"); done
  printf '%s\n' "${v[@]}" | sort -n | sed -n 2p
}
commas() { echo "$1" | sed ':a; s/\B[0-9]\{3\}\>/,&/; ta'; }
depth_sizes=(9000 100000)
[ "${BENCH_QUICK:-0}" = 1 ] && depth_sizes=(1000 9000)
echo
echo "recursion: peak resident memory at depth N less that at depth 0, per level"
rss0=$(depth_rss 0)
depth_summary=()
for n in "${depth_sizes[@]}"; do
  d=$n note=""
  if ! depth_ok "$n"; then
    lo=0 hi=$n  # lo works, hi does not
    while ((hi - lo > 1)); do mid=$(((lo + hi) / 2)); if depth_ok "$mid"; then lo=$mid; else hi=$mid; fi; done
    d=$lo note="depth $n: $(printf 'depth.zsc %s\n' "$n" | "$zarn" 2>/dev/null | sed -n 5p | tr -d '\r' | sed 's/.*: *//; s/[. ]*$//'), deepest that works $d"
  fi
  if ((d > 0)); then
    per=$(awk -v a="$(depth_rss "$d")" -v b="$rss0" -v n="$d" 'BEGIN { printf "%.0f", (a - b) * 1024 / n }')
  else
    per=n/a
  fi
  if [ -n "$note" ]; then
    echo "  $note: $per bytes a level at depth $d"
    depth_summary+=("$(commas "$n"): $(commas "$d") levels fit (\"Out of stack space\" beyond), $(commas "$per") B a level there")
  else
    echo "  depth $n: $per bytes a level"
    depth_summary+=("$(commas "$per") B at $(commas "$n")")
  fi
done

# 6. The size of the interpreter: the lines of language/ and lexer/.
source_lines=$(find "$top/language" "$top/lexer" \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 cat | wc -l)
echo
echo "lines of language/ and lexer/ (*.cpp *.h): $source_lines"

# 7. ZARN.EXE under DOSBox (bench/dos.sh: each figure a session less one in
# which ZARN.EXE exits at once) against the host build timed the same way:
# the median time of the program less that of zarn ending at once, in
# rounds as in section 2. In brackets the ratio to the host's whole run,
# its start included. Left out with BENCH_DOS=0 or without DOSBox, ZARN.EXE
# (`make dos`) or CHILD.COM.
dos_loop=n/a dos_fib=n/a dos_whole=n/a/n/a dos_note=""
echo
if [ "${BENCH_DOS:-1}" = 0 ]; then
  dos_note="left out (BENCH_DOS=0)"
elif ! command -v dosbox >/dev/null 2>&1; then
  dos_note="left out (no dosbox)"
elif [ ! -f "$dos_build/ZARN.EXE" ] || [ ! -f "$dos_build/CHILD.COM" ]; then
  dos_note="left out (no $dos_build/ZARN.EXE or CHILD.COM)"
else
  echo "ZARN.EXE under DOSBox ($dos_build/ZARN.EXE, $(wc -c < "$dos_build/ZARN.EXE") bytes):"
  dos_out=$(bash "$here/dos.sh" "$dos_build/ZARN.EXE" "$dos_build/CHILD.COM")
  echo "$dos_out" | sed 's/^/  /'
  for b in loop fib; do
    n=1000000; [ $b = fib ] && n=24
    rm -f "$work/host.$b" "$work/host.none"
    for ((r = 1; r <= rounds; r++)); do
      hyperfine -N --warmup 1 --runs 5 --export-json "$work/h.json" \
        "$pin bash -c \"$zarn <<< '$b.zsc $n'\"" >/dev/null 2>&1 && collect "$work/h.json" "$work/host.$b" || true
      hyperfine -N --warmup 1 --runs 5 --export-json "$work/h.json" \
        "$pin bash -c \"$zarn <<< EXIT\"" >/dev/null 2>&1 && collect "$work/h.json" "$work/host.none" || true
    done
    whole=$(median_of "$work/host.$b")
    host=$(awk -v t="$whole" -v e="$(median_of "$work/host.none")" 'BEGIN { printf "%.4f", t - e }')
    dos=$(echo "$dos_out" | sed -n "s/^$b [0-9]*: \([0-9.]*\) s$/\1/p")
    want=$(printf '%s.zsc %s\n' $b $n | "$zarn" | sed -n 5p | sed 's/ *$//')
    got=$(echo "$dos_out" | sed -n "s/.*$b prints \([^,]*\).*/\1/p")
    if [ "$want" != "$got" ]; then
      echo "  MISMATCH $b: zarn '$want', ZARN.EXE '$got'"; status=1; ratio=differs whole_ratio=differs
    else
      ratio=$(awk -v d="$dos" -v h="$host" 'BEGIN { if (d != "" && h > 0) printf "%.0f", d / h; else print "n/a" }')
      whole_ratio=$(awk -v d="$dos" -v h="$whole" 'BEGIN { if (d != "" && h > 0) printf "%.0f", d / h; else print "n/a" }')
    fi
    echo "  host $b $n: $host s beyond zarn's start ($whole s in all) -> ZARN.EXE / host: $ratio ($whole_ratio)"
    if [ $b = loop ]; then dos_loop=$ratio dos_whole=$whole_ratio; else dos_fib=$ratio dos_whole+=" / $whole_ratio"; fi
  done
fi
[ -n "$dos_note" ] && echo "ZARN.EXE under DOSBox: $dos_note"

# 8. The targets: the ratios of this run, in a table to paste into
# bench/RESULTS.md; the report beside the binary also holds the medians.
mib_of() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
dos_figure="$dos_loop × / $dos_fib × (whole host run: $dos_whole)"; [ -n "$dos_note" ] && dos_figure="not measured: $dos_note"
targets=$(cat <<TABLE
| bench | target | measured |
|---|---|---|
| loop 10M vs lua5.4 | ≤ 1.3 | $(ratio_of loop10m lua) |
| fib 27 and fib 30 vs lua5.4 | ≤ 2.0 | $(ratio_of fib lua) / $(ratio_of fib30 lua) |
| text job vs python3 / gawk | ≤ 2.5 / ≤ 3.0 | $(ratio_of text python3) / $(ratio_of text gawk) |
| arrays 100k and 1M vs yabasic | ≤ 0.4 (keep) | $(ratio_of arrays100k yabasic) / $(ratio_of arrays1m yabasic) |
| arrays 1M peak resident memory | ≤ 12 MiB (keep) | $(mib_of "${rss[arrays1m]}") MiB |
| memory per recursion level | ≤ 400 bytes | $(IFS=';'; echo "${depth_summary[*]}" | sed 's/;/; /g') |
| ZARN.EXE loop 1M and fib 24 under DOSBox vs the host build | ≤ 30 × | $dos_figure |
| lines of language/ and lexer/ together | below 4,365 | $(commas "$source_lines") |
TABLE
)
echo
echo "Targets (ZARN/peer, medians of this run):"
echo "$targets"
{
  echo "ZARN benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
  echo
  printf '| bench | zarn s |'; for p in "${peers[@]}"; do printf ' %s |' "$p"; done; printf ' RSS MiB | Ir/unit |\n'
  printf '|---|---|'; for p in "${peers[@]}"; do printf -- '---|'; done; printf -- '---|---|\n'
  for b in "${benches[@]}"; do
    printf '| %s | %s |' "$b" "${secs[$b,zarn]}"
    for p in "${peers[@]}"; do printf ' %s |' "${secs[$b,$p]:-n/a}"; done
    printf ' %s | %s |\n' "$(mib_of "${rss[$b]}")" "${ipu[$b]}"
  done
  echo
  printf '| bench |'; for p in "${peers[@]}"; do printf ' z/%s |' "$p"; done; echo
  printf '|---|'; for p in "${peers[@]}"; do printf -- '---|'; done; echo
  for b in "${benches[@]}"; do
    printf '| %s |' "$b"; for p in "${peers[@]}"; do printf ' %s |' "$(ratio_of "$b" "$p")"; done; echo
  done
  echo
  echo "$sizes (text in MB)"
  echo
  echo "$targets"
} > "$report"
echo
echo "Written as Markdown to $report"
exit $status
