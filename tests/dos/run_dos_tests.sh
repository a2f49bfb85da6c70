#!/usr/bin/env bash
# run_dos_tests.sh ZARN.EXE CHILD.COM KEYS.COM SCRDUMP.COM FAULT.EXE [ZARN.ZIP]
# The script tests (tests/scripts), the examples (examples/), the DOS
# sessions (tests/dos/sessions, with BIG.COM, QUIET.COM and BREAKKEY.COM
# beside CHILD.COM), the screens (tests/dos/screens) and the package
# (ZARN.ZIP, unpacked: its ZARN.EXE runs an example from its own folder of
# examples) through ZARN.EXE in ONE headless DOSBox session, with
# tests/dos/dosbox.conf.
# - Drive C: holds a folder for each case (its files, as the host tests give
#   them, under 8.3 names); drive D: holds ZARN.EXE, each case's input and
#   output, and the batch file that runs them all. Each case starts from its
#   own folder: DOSBox keeps the current drive and folder between programs.
# - Outputs are compared as the host tests compare them: after the banner,
#   with the case's folder (C:\Snn, C:\Enn, C:\Tnn) read as <DIR>. Where a
#   DOS file system gives other output, NAME.dos.out beside NAME.out is the
#   expected output (docs/dos.md lists why each one differs).
# - DOSBox's MEM before and after everything must see the same free
#   conventional, upper and extended memory.
# - FAULT.EXE (the runner with an entry that faults) must report a divide
#   error and an invalid opcode and end with exit code 255, the session going
#   on. A second, short session on a machine without XMS checks ZARN.EXE's
#   refusal (message and exit code), and one for each machine of
#   tests/dos/machines runs the lines given there.
# - The package's names, description and texts are checked on the host
#   (check_package.py). Without ZARN.ZIP the package's tests say skipped.
# - MEM's report in a session's output becomes one line: how much less free
#   conventional memory MEM saw there than at the start of the session,
#   before ZARN ran (MEM's format and DOS's own needs differ between DOSes;
#   that difference is the shell's).
# Prints one line per case and a summary; exits 1 when any case fails, and
# then keeps the work folder unless DOS_TESTS_KEEP_WORK=0.
# For a stand-in of dosbox that runs another DOS (the FreeDOS one of
# run_freedos.sh): DOS_TESTS_MARK is a program the batch runs before each
# case with its label (progress marks, so that the stand-in sees the session
# move on); DOS_TESTS_VARIANT=NAME has NAME.NAME.out (e.g. dirs.freedos.out)
# preferred to NAME.dos.out; DOS_TESTS_NOXMS_ENV holds VAR=VALUE words put in
# the environment of the sessions on a machine without XMS.
set -u
exe=$(realpath "$1")
child=$(realpath "$2")
keyer=$(realpath "$3")
dumper=$(realpath "$4")
prober=$(realpath "$5")
package=${6:+$(realpath "$6")}
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/tests/dos
work=$(mktemp -d)
keep=0
trap '[ $keep -eq 1 ] || { chmod -R u+w "$work"; rm -rf "$work"; }' EXIT
mkdir -p "$work/c" "$work/d"
cp "$exe" "$work/d/ZARN.EXE"
cp "$keyer" "$work/d/KEYS.COM"
cp "$prober" "$work/d/FAULT.EXE"
bat=$work/d/ALL.BAT
cp "$(dirname "$child")/XMSFREE.COM" "$work/d/XMSFREE.COM"
printf '@echo off\r\nZ:\\MEM.COM > D:\\MEMSTART.TXT\r\nD:\\XMSFREE.COM > D:\\XMSSTART.TXT\r\n' > "$bat"
for kind in d u; do
  printf 'D:\\FAULT.EXE %s > D:\\FAULT%s.TXT\r\nif errorlevel 255 echo exit code 255>> D:\\FAULT%s.TXT\r\n' $kind ${kind^^} ${kind^^} >> "$bat"
done

declare -a ids names kinds expects longs
n=0

# The 8.3 form of a file name: the first 8 characters of the name, the first
# 3 of the extension.
short_name() {
  local base=${1%.*} ext=${1##*.}
  [ "$base" = "$1" ] && ext=""
  base=${base:0:8}
  if [ -n "$ext" ]; then printf '%s.%s' "$base" "${ext:0:3}"; else printf '%s' "$base"; fi
}

# case KIND ID NAME EXPECTED INPUT-FILE [PROGRAM]: PROGRAM (D:\ZARN.EXE)
# runs in C:\ID.
add_case() {
  n=$((n + 1))
  kinds[$n]=$1; ids[$n]=$2; names[$n]=$3; expects[$n]=$4
  cp "$5" "$work/d/I$n.TXT"
  mark "$1 $3"
  printf 'C:\r\ncd \\%s\r\n%s < D:\\I%d.TXT > D:\\O%d.TXT\r\n' "$2" "${6:-D:\\ZARN.EXE}" $n $n >> "$bat"
}

# mark LABEL: the batch runs DOS_TESTS_MARK LABEL here, when it is given.
mark() {
  [ -n "${DOS_TESTS_MARK:-}" ] && printf '%s %s\r\n' "$DOS_TESTS_MARK" "$1" >> "$bat"
  return 0
}

expected_for() {
  local variant=${1%.out}.${DOS_TESTS_VARIANT:-dos}.out dos=${1%.out}.dos.out
  if [ -f "$variant" ]; then printf '%s' "$variant"
  elif [ -f "$dos" ]; then printf '%s' "$dos"
  else printf '%s' "$1"; fi
}

# mem_lines MEMSTART.TXT < OUTPUT > OUTPUT: each MEM report in a session's
# output (what follows a command line >Z:\MEM.COM up to the next prompt)
# becomes one line, the free conventional memory it shows against
# MEMSTART.TXT's.
mem_lines() {
  python3 -c '
import re, sys
def free_kb(text):
    m = re.search(r"(\d+) Kb free conventional memory", text) or \
        re.search(r"^Conventional +[\d,]+K +[\d,]+K +([\d,]+)K", text, re.M)
    return int(m.group(1).replace(",", "")) if m else None
def read(path):
    try:
        return open(path, encoding="latin-1").read()
    except OSError:
        return ""
start = free_kb(read(sys.argv[1]))
text = sys.stdin.buffer.read().decode("latin-1")
def shorten(m):
    kb = free_kb(m.group(2))
    if kb is None or start is None:
        return m.group(0)
    return m.group(1) + "MEM: %d KB less free conventional memory than before ZARN\r\n" % (start - kb)
text = re.sub(r"(>Z:\\MEM\.COM\n)(.*?)(?=\n>|\Z)", shorten, text, flags=re.S)
sys.stdout.buffer.write(text.encode("latin-1"))
' "$1"
}

# Script tests: the script and what its setup makes, the command line typed.
i=0
for script in "$top"/tests/scripts/*.zsc; do
  i=$((i + 1)); id=$(printf 'S%02d' $i)
  name=$(basename "$script" .zsc)
  short=$(short_name "$name.zsc")
  mkdir -p "$work/c/$id"
  cp "$script" "$work/c/$id/$short"
  setup=${script%.zsc}.setup.sh
  if [ -f "$setup" ]; then (cd "$work/c/$id" && bash "$setup") || echo "setup of $name failed"; fi
  # A DOS folder has no dot-files (the host's hidden files); DOSBox would
  # show them under mangled names.
  find "$work/c/$id" -name '.*' -type f -delete
  args=$(sed -n '1s/^; args: //p' "$script" | tr -d '\r')
  line=$short; [ -n "$args" ] && line="$short $args"
  printf '%s\r\n' "$line" > "$work/input"
  longs[$((n + 1))]=$short
  add_case script "$id" "$name" "$(expected_for "${script%.zsc}.out")" "$work/input"
done

# Examples: every file of examples/ with fixed times, the input as typed.
i=0
for example in "$top"/examples/*.zsc; do
  i=$((i + 1)); id=$(printf 'E%02d' $i)
  name=$(basename "$example" .zsc)
  mkdir -p "$work/c/$id"
  for f in "$top"/examples/*; do
    [ -f "$f" ] && cp "$f" "$work/c/$id/$(short_name "$(basename "$f")")"
  done
  touch -d '2009-03-03 14:05:00' "$work/c/$id"/*
  if [ -f "$top/examples/input/$name.in" ]; then
    cp "$top/examples/input/$name.in" "$work/input"
  else
    printf '%s\r\n' "$(short_name "$name.zsc")" > "$work/input"
  fi
  expected=$top/examples/expected/$name.out
  [ -f "$expected" ] && expected=$(expected_for "$expected") || expected=""
  add_case example "$id" "$name" "$expected" "$work/input"
done

# The package: unpacked in C:\P01 as a user would, its ZARN.EXE run from
# the folder of its examples, which are DOS text there.
if [ -n "$package" ]; then
  mkdir -p "$work/c/P01"
  unzip -q "$package" -d "$work/c/P01"
  add_case package 'P01\DOC\ZARN\EXAMPLES' csvsum "$(expected_for "$top/examples/expected/csvsum.out")" \
    "$top/examples/input/csvsum.in" 'C:\P01\BIN\ZARN.EXE'
fi

# Sessions: lines typed at the prompt, with CHILD.COM, BIG.COM, QUIET.COM,
# BREAKKEY.COM (beside CHILD.COM) and the files of the folder sessions/NAME (when there
# is one) at hand.
i=0
for session in "$here"/sessions/*.in; do
  [ -f "$session" ] || continue
  i=$((i + 1)); id=$(printf 'T%02d' $i)
  name=$(basename "$session" .in)
  mkdir -p "$work/c/$id"
  cp "$child" "$work/c/$id/CHILD.COM"
  for program in BIG QUIET BREAKKEY; do cp "$(dirname "$child")/$program.COM" "$work/c/$id/"; done
  [ -d "${session%.in}" ] && cp "${session%.in}"/* "$work/c/$id/"
  cp "$session" "$work/input"
  add_case session "$id" "$name" "${session%.in}.out" "$work/input"
done
# Screens: ZARN.EXE on a cleared PC screen with keys from the BIOS (put
# there by KEYS.COM: NAME.keys, '~' for Enter), with NAME.zsc and the files
# of the folder screens/NAME when there are; SCRDUMP.COM, run by a script or
# from the prompt, writes the screen to SCREEN.DAT, compared as text and
# attributes with NAME.screen, or to Sn.DAT, compared with NAME.n.screen.
i=0
declare -a screens
for keys in "$here"/screens/*.keys; do
  [ -f "$keys" ] || continue
  i=$((i + 1)); id=$(printf 'R%02d' $i)
  name=$(basename "$keys" .keys)
  mkdir -p "$work/c/$id"
  [ -f "${keys%.keys}.zsc" ] && cp "${keys%.keys}.zsc" "$work/c/$id/$(short_name "$name.zsc")"
  [ -d "${keys%.keys}" ] && cp -r "${keys%.keys}"/* "$work/c/$id/"
  cp "$dumper" "$work/c/$id/SCRDUMP.COM"
  screens[$i]=$name
  mark "screen $name"
  printf 'C:\r\ncd \\%s\r\ncls\r\nD:\\KEYS.COM %s\r\nD:\\ZARN.EXE\r\n' "$id" "$(tr -d '\n' < "$keys")" >> "$bat"
done
# XMS left to a child: ZARN at its prompt runs XMSFREE.COM.
printf 'D:\\XMSFREE.COM\r\nEXIT\r\n' > "$work/d/XMSIN.TXT"
mark "xms left to a child"
printf 'D:\r\nD:\\ZARN.EXE < D:\\XMSIN.TXT > D:\\XMSOUT.TXT\r\n' >> "$bat"
printf 'C:\r\ncd \\\r\nZ:\\MEM.COM > D:\\MEMEND.TXT\r\necho done> D:\\DONE.TXT\r\n' >> "$bat"

start=$(date +%s.%N)
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 150 dosbox -conf "$here/dosbox.conf" \
  -c "mount c $work/c" -c "mount d $work/d" -c "c:" -c "call D:\\ALL.BAT" -c exit > "$work/dosbox.log" 2>&1
end=$(date +%s.%N)

# The refusal without an XMS driver: a short second session on a machine
# without one. The message on standard output, then exit code 3 exactly.
printf '@echo off\r\nD:\\ZARN.EXE > D:\\REFUSAL.TXT\r\nif errorlevel 4 goto done\r\nif errorlevel 3 echo exit code 3>> D:\\REFUSAL.TXT\r\n:done\r\n' > "$work/d/NOXMS.BAT"
read -r -a noxms_env <<< "${DOS_TESTS_NOXMS_ENV:-}"
env "${noxms_env[@]}" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf "$here/dosbox.conf" -conf "$here/noxms.conf" \
  -c "mount c $work/c" -c "mount d $work/d" -c "c:" -c "call D:\\NOXMS.BAT" -c exit >> "$work/dosbox.log" 2>&1

# Other machines (machines/NAME.conf over dosbox.conf): a short session
# each, the lines of NAME.in typed, the output after the banner compared
# with NAME.out (or its variant); MEM runs before ZARN there too, for the
# figure MEM's reports are given against.
declare -a machines
m=0
for conf in "$here"/machines/*.conf; do
  [ -f "$conf" ] || continue
  m=$((m + 1)); name=$(basename "$conf" .conf); machines[$m]=$name
  mkdir -p "$work/m$m"
  cp "$exe" "$work/m$m/ZARN.EXE"
  cp "$child" "$work/m$m/CHILD.COM"
  for program in BIG QUIET EXTMEM; do cp "$(dirname "$child")/$program.COM" "$work/m$m/"; done
  [ -d "${conf%.conf}" ] && cp "${conf%.conf}"/* "$work/m$m/"
  cp "${conf%.conf}.in" "$work/m$m/IN.TXT"
  machine_env=()
  grep -qi '^ *xms *= *false' "$conf" && read -r -a machine_env <<< "${DOS_TESTS_NOXMS_ENV:-}"
  env "${machine_env[@]}" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf "$here/dosbox.conf" -conf "$conf" \
    -c "mount c $work/m$m" -c "c:" -c "Z:\\MEM.COM > MEMSTART.TXT" -c "ZARN.EXE < IN.TXT > OUT.TXT" -c exit >> "$work/dosbox.log" 2>&1
done

pass=0; fail=0
for k in $(seq 1 $m); do
  name=${machines[$k]}
  tail -n +3 "$work/m$k/OUT.TXT" 2>/dev/null | mem_lines "$work/m$k/MEMSTART.TXT" > "$work/actual.machine.$name"
  expected=$(expected_for "$here/machines/$name.out")
  if cmp -s "$work/actual.machine.$name" "$expected"; then
    echo "pass machine $name"; pass=$((pass + 1))
  else
    echo "FAIL machine $name: output differs from ${expected#"$top"/}:"
    diff <(cat -A "$expected") <(cat -A "$work/actual.machine.$name") | head -20
    fail=$((fail + 1))
  fi
done
if [ -f "$work/d/DONE.TXT" ]; then
  echo "pass the session ran to its end"; pass=$((pass + 1))
else
  echo "FAIL the session did not run to its end (a program waited or hung)"; fail=$((fail + 1))
  # What the stand-in for dosbox said of how the session ended.
  grep -a 'ended by' "$work/dosbox.log" | head -1 | sed 's/^/     /'
fi
# Every program gave its memory back: DOS and XMS have as much free at the
# end of the session as at its start.
if [ -s "$work/d/MEMSTART.TXT" ] && cmp -s "$work/d/MEMSTART.TXT" "$work/d/MEMEND.TXT"; then
  echo "pass memory given back"; pass=$((pass + 1))
else
  echo "FAIL memory given back: at the start and at the end:"
  cat "$work/d/MEMSTART.TXT" "$work/d/MEMEND.TXT" 2>/dev/null
  fail=$((fail + 1))
fi
# A child gets the XMS memory the shell does not use: all but the
# interpreter's stack (3 MB), the heap's first block (1 MB) and the image's
# block, so at most 5 MB less than before ZARN (ZARN once kept all but a
# megabyte).
xms_kb() { sed -n 's/.*XMSFREE \([0-9]*\) KB.*/\1/p' "$1" 2>/dev/null | head -1; }
xms_start=$(xms_kb "$work/d/XMSSTART.TXT") xms_child=$(xms_kb "$work/d/XMSOUT.TXT")
if [ -z "$xms_start" ]; then
  echo "skip XMS left to a child: no XMS driver"
elif [ -n "$xms_child" ] && [ $((xms_start - xms_child)) -le 5120 ]; then
  echo "pass XMS left to a child: largest free block $xms_child KB, $xms_start KB before ZARN"; pass=$((pass + 1))
else
  echo "FAIL XMS left to a child: largest free block ${xms_child:-not reported} KB, $xms_start KB before ZARN"
  fail=$((fail + 1))
fi
for kind in d u; do
  case $kind in
    d) expected_fault="processor fault 0 (divide error)" ;;
    u) expected_fault="processor fault 6 (invalid opcode)" ;;
  esac
  report=$(tr -d '\r' < "$work/d/FAULT${kind^^}.TXT" 2>/dev/null | sed 's/ at [0-9A-F]\{8\},/ at ADDRESS,/; s/ *$//')
  if [ "$report" = "$(printf '\nZARN: %s at ADDRESS, error code 0000. The shell ends.\nexit code 255' "$expected_fault")" ]; then
    echo "pass fault report: $expected_fault"; pass=$((pass + 1))
  else
    echo "FAIL fault report: $expected_fault: [$report]"; fail=$((fail + 1))
  fi
done
if [ -n "$package" ]; then
  while IFS= read -r line; do
    echo "$line"
    case $line in pass*) pass=$((pass + 1)) ;; *) fail=$((fail + 1)) ;; esac
  done < <(python3 "$here/check_package.py" "$package" "$top" 2>&1)
else
  echo "skip package: no ZARN.ZIP given"
fi
refusal=$(tr -d '\r' < "$work/d/REFUSAL.TXT" 2>/dev/null | sed 's/ *$//')
if [ "$refusal" = "$(printf 'ZARN needs an XMS driver (HIMEM.SYS) or extended memory.\nexit code 3')" ]; then
  echo "pass refusal without XMS"; pass=$((pass + 1))
else
  echo "FAIL refusal without XMS: [$refusal]"; fail=$((fail + 1))
fi
for k in $(seq 1 $n); do
  kind=${kinds[$k]}; id=${ids[$k]}; name=${names[$k]}; expected=${expects[$k]}
  raw=$work/d/O$k.TXT
  label="$kind $name"
  if [ ! -f "$raw" ]; then echo "FAIL $label: no output"; fail=$((fail + 1)); continue; fi
  case $kind in
    script) tail -n +5 "$raw" | head -c -2 > "$work/actual" ;;
    example|package) tail -n +3 "$raw" > "$work/actual" ;;
    session) tail -n +3 "$raw" | mem_lines "$work/d/MEMSTART.TXT" > "$work/actual" ;;
  esac
  if [ "$kind" != script ] && [ "$kind" != session ] && grep -a -q "Error running script" "$raw"; then
    echo "FAIL $label: the example stopped with an error"; fail=$((fail + 1)); continue
  fi
  if [ -z "$expected" ]; then echo "ran  $label"; pass=$((pass + 1)); continue; fi
  LC_ALL=C
  text=$(cat "$work/actual"; printf x); text=${text%x}
  text=${text//"C:\\$id"/<DIR>}
  # A long script name was copied as its 8.3 form: read back as the name.
  short=${longs[$k]:-}
  if [ -n "$short" ] && [ "$short" != "$name.zsc" ]; then
    text=${text//"<DIR>\\$short"/"<DIR>\\$name.zsc"}
    text=${text//"<DIR>\\${short^^}"/"<DIR>\\${name^^}.ZSC"}
  fi
  printf '%s' "$text" > "$work/actual"
  if cmp -s "$work/actual" "$expected"; then
    echo "pass $label"; pass=$((pass + 1))
  else
    echo "FAIL $label: output differs from ${expected#"$top"/}:"
    diff <(cat -A "$expected") <(cat -A "$work/actual") | head -20
    cp "$work/actual" "$work/actual.$name"
    fail=$((fail + 1))
  fi
done
# A screen as text: the cursor and the screen's rows, the first 25 rows,
# then each row's attributes as runs (attribute in hex, '*', count).
render_screen() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
print("cursor column %d row %d, %d rows" % (data[0] + 1, data[1] + 1, data[2] + 1))
cells = data[3:]
rows = [cells[r * 160:(r + 1) * 160] for r in range(25)]
for row in rows:
    print(''.join(chr(c) if 32 <= c < 127 else '.' for c in row[0::2]).rstrip())
for row in rows:
    attrs = row[1::2]
    runs, k = [], 0
    while k < len(attrs):
        j = k
        while j < len(attrs) and attrs[j] == attrs[k]:
            j += 1
        runs.append("%02X*%d" % (attrs[k], j - k))
        k = j
    print(' '.join(runs))
PY
}
for k in $(seq 1 ${#screens[@]}); do
  name=${screens[$k]}; id=$(printf 'R%02d' $k)
  compared=0
  for expected in "$here/screens/$name".screen "$here/screens/$name".*.screen; do
    [ -f "$expected" ] || continue
    compared=$((compared + 1))
    step=${expected#"$here/screens/$name"}; step=${step%.screen}; step=${step#.}
    label="screen $name${step:+ $step}"
    dat=$work/c/$id/SCREEN.DAT
    [ -n "$step" ] && dat=$work/c/$id/S$step.DAT
    if [ ! -f "$dat" ]; then echo "FAIL $label: no screen written"; fail=$((fail + 1)); continue; fi
    render_screen "$dat" > "$work/actual.$name${step:+.$step}.screen"
    if cmp -s "$work/actual.$name${step:+.$step}.screen" "$expected"; then
      echo "pass $label"; pass=$((pass + 1))
    else
      echo "FAIL $label: the screen differs from ${expected#"$top"/}:"
      diff "$expected" "$work/actual.$name${step:+.$step}.screen" | head -20
      fail=$((fail + 1))
    fi
  done
  if [ $compared -eq 0 ]; then echo "FAIL screen $name: no NAME.screen or NAME.n.screen to compare"; fail=$((fail + 1)); fi
done

printf '%d passed, %d failed (one DOSBox session of %s s, and short ones for the refusal and the machines)\n' $pass $fail \
  "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')"
if [ $fail -gt 0 ]; then
  [ "${DOS_TESTS_KEEP_WORK:-1}" = 1 ] && { keep=1; echo "work folder kept: $work"; }
  exit 1
fi
exit 0
