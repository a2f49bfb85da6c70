#!/usr/bin/env bash
# dos.sh ZARN.EXE CHILD.COM : ZARN.EXE's figures inside DOSBox (docs/dos.md),
# with tests/dos/dosbox.conf. Each figure is the wall time of a DOSBox session
# less that of the same session doing nothing of the kind, the median of
# three:
# - loop 1,000,000 and fib 24: a session that runs the benchmark program,
#   less one whose ZARN.EXE exits at once;
# - start: a session that starts ZARN.EXE 50 times (each typing EXIT), less
#   one that starts CHILD.COM 50 times, divided by 50.
set -u
exe=$(realpath "$1")
child=$(realpath "$2")
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/ZARN.EXE"
cp "$child" "$work/CHILD.COM"
cp "$top/bench/programs/loop.zsc" "$work/LOOP.ZSC"
cp "$top/bench/programs/fib.zsc" "$work/FIB.ZSC"
printf 'EXIT\r\n' > "$work/EXIT.TXT"
printf 'loop.zsc 1000000\r\n' > "$work/LOOP.TXT"
printf 'fib.zsc 24\r\n' > "$work/FIB.TXT"
{ printf '@echo off\r\n'; for i in $(seq 50); do printf 'ZARN.EXE < EXIT.TXT > NUL\r\n'; done; } > "$work/STARTS.BAT"
{ printf '@echo off\r\n'; for i in $(seq 50); do printf 'CHILD.COM > NUL\r\n'; done; } > "$work/CHILDS.BAT"

# session COMMAND: seconds of a DOSBox session running COMMAND in the folder
session() {
  local a b
  a=$(date +%s.%N)
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 dosbox -conf "$top/tests/dos/dosbox.conf" \
    -c "mount c $work" -c "c:" -c "$1" -c exit > /dev/null 2>&1
  b=$(date +%s.%N)
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
figure() {  # figure COMMAND BASELINE DIVISOR
  local runs=() bases=()
  for r in 1 2 3; do runs+=("$(session "$1")"); bases+=("$(session "$2")"); done
  awk -v t="$(median "${runs[@]}")" -v b="$(median "${bases[@]}")" -v d="$3" 'BEGIN { printf "%.3f", (t - b) / d }'
}

session "ZARN.EXE < LOOP.TXT > LOOP.OUT" > /dev/null
session "ZARN.EXE < FIB.TXT > FIB.OUT" > /dev/null
echo "loop prints $(sed -n 5p "$work/LOOP.OUT" | tr -d '\r'), fib prints $(sed -n 5p "$work/FIB.OUT" | tr -d '\r')"
echo "loop 1000000: $(figure "ZARN.EXE < LOOP.TXT > LOOP.OUT" "ZARN.EXE < EXIT.TXT > NUL" 1) s"
echo "fib 24: $(figure "ZARN.EXE < FIB.TXT > FIB.OUT" "ZARN.EXE < EXIT.TXT > NUL" 1) s"
echo "start: $(figure "call STARTS.BAT" "call CHILDS.BAT" 0.05) ms"
