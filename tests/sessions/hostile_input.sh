#!/usr/bin/env bash
# hostile_input.sh ZARN [ZSCRAMBLE]
# Malformed input of every kind: scripts of random bytes and of random
# statements, a binary file run as a script, a 1 MB line, 70,000 lines, NUL and
# 255 bytes anywhere, unterminated strings and blocks, 127-character command
# lines of quotes, signs and equals signs, environment entries without '='
# or with 60 KB values. Nothing may crash (exit status 0, no sanitizer
# report), hang (each run has 20 seconds) or leak (LeakSanitizer in the
# sanitizer build), and the shell always comes back to its prompt.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"
unset ZARN_FAIL_ALLOC ZARN_MEM_BUDGET
export LC_ALL=C
run_timeout=20

# The run ended by itself, cleanly, at the prompt.
check_clean() {
  local what=$1
  if [ "$rc" -eq 124 ]; then
    fail "$what: still running after 20 seconds"
  elif [ "$rc" -ne 0 ]; then
    fail "$what: exit status $rc"$'\n'"${err:0:3000}"
  elif grep -q -E 'Sanitizer|runtime error' <<<"$err"; then
    fail "$what: sanitizer report"$'\n'"${err:0:3000}"
  elif [[ "$out" != *$'\n>' ]]; then
    fail "$what: no prompt at the end:"$'\n'"${out: -500}"
  fi
}

run_script() {
  run_input "$1"$'\n'
  check_clean "$1"
}

# Deterministic pseudo-random bytes: count, seed.
random_bytes() { awk -v n="$1" -v seed="$2" 'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'; }

# Random statements of the language in main: assignments to names,
# members and elements, calls and IF blocks over random expressions, with
# one token in fifty replaced by a random one. No loops, jumps, waits or
# nested commands, so that any run ends by itself.
random_statements() {
  awk -v n="$1" -v seed="$2" '
    function pick(list,   k, parts) { k = split(list, parts, " "); return parts[1 + int(rand() * k)] }
    function noise(text) { return rand() < 0.02 ? pick("( ) [ ] , = # \" if end then else : ; // . 0x") : text }
    function expr(depth,   r) {
      r = int(rand() * (depth > 4 ? 4 : 9))
      if (r == 0) return noise(pick("1 0 -7 2147483647 2.5 .5 0x1F 1e3 08"))
      if (r == 1) return noise(pick("\"text\" \"\" \"^n^x41^101^z\" \"10\" \"2.5\""))
      if (r == 2 || r == 3) return noise(pick("a b c.d e[1] e[a] x[1].y zscenv"))
      if (r == 4) return "(" expr(depth + 1) " " noise(pick("+ - * / % # & | ^ = <> < > <= >= and or")) " " expr(depth + 1) ")"
      if (r == 5) return noise(pick("len ucase lcase hex oct chr asc")) "(" expr(depth + 1) ")"
      if (r == 6) return "mid(" expr(depth + 1) ", " expr(depth + 1) ", " expr(depth + 1) ")"
      if (r == 7) return "-" expr(depth + 1)
      return "f(" expr(depth + 1) ")"
    }
    function statements(count, indent,   i, r) {
      for (i = 0; i < count; i++) {
        r = int(rand() * 8)
        if (r <= 2) print indent noise(pick("a b c.d e[1] e[a] x[1].y")) " = " expr(0)
        else if (r == 3) print indent "printl(" expr(0) ", " expr(0) ")"
        else if (r == 4) print indent "e[" expr(1) "] = " expr(0)
        else if (r == 5 && indent != "      ") {
          print indent "if " expr(0) " then"
          statements(1 + int(rand() * 3), indent "  ")
          if (rand() < 0.5) { print indent "else"; statements(1 + int(rand() * 2), indent "  ") }
          print indent noise("end") " if"
        } else print indent "b = b # " expr(1)
      }
    }
    BEGIN {
      srand(seed)
      print "sub f(v)"
      print "  return v # v"
      print "end sub"
      print "sub main()"
      statements(n, "  ")
      print "end sub"
    }'
}

# 1. Random bytes, alone and after a valid main header.
for seed in 1 2 3; do
  random_bytes 20000 "$seed" > "rand$seed.zsc"
  run_script "rand$seed.zsc"
  { echo 'sub main()'; random_bytes 4000 "$((seed + 10))"; echo; echo 'end sub'; } > "randmain$seed.zsc"
  run_script "randmain$seed.zsc"
done
for seed in $(seq 12); do
  random_statements 300 "$seed" > "statements$seed.zsc"
  run_script "statements$seed.zsc"
done

# 2. A binary file as a script.
cp "$zarn" BINARY.ZSC
run_script BINARY.ZSC

# 3. A 1 MB line: a string literal, a name, and a comment, each that long;
# the script goes on after them.
{
  echo 'sub main()'
  printf '  s = "%s"\n' "$(head -c 1048576 /dev/zero | tr '\0' 's')"
  echo '  printl("literal ", len(s))'
  printf '  %s = 1\n' "$(head -c 1048576 /dev/zero | tr '\0' 'n')"
  printf '  ; %s\n' "$(head -c 1048576 /dev/zero | tr '\0' 'c')"
  echo '  printl("after the long lines")'
  echo 'end sub'
} > longline.zsc
run_script longline.zsc
[[ "$out" == *$'literal 32766\nafter the long lines\n'* ]] || fail "longline: output:"$'\n'"${out:0:500}"

# 4. 70,000 lines: the 16-bit line counter wraps. The report of line 70,003
# shows the line modulo 65,536 as a signed 16-bit number; a subroutine
# defined after the wrap is still found.
{
  echo 'sub main()'
  echo '  printl(far())'
  for _ in $(seq 70000); do echo '  ; filler'; done
  echo '  x = 1 y'
  echo 'end sub'
  echo 'sub far()'
  echo '  return "far away"'
  echo 'end sub'
} > manylines.zsc
run_script manylines.zsc
expected="far away"$'\n'"Error running script '$dos\\manylines.zsc' (line 4467) : Unexpected 'y'."$'\r\n\n>'
[[ "$out" == *"$expected" ]] || fail "manylines: output:"$'\n'"${out: -300}"

# 5. NUL and 255 bytes in names, numbers, strings, comments and between
# tokens; a 255 ends the file where it stands.
printf 'sub main()\n  a\0b = 1\0 + \0002\n  printl("x\0y", 1\0002, a, b) ; c\0d\n  printl("n\377ot reached")\nend sub\n' > bytes.zsc
run_script bytes.zsc
printf 'sub main()\n\0\0\0\n  printl("nul lines")\nend sub\n\377\nend sub\n' > nulls.zsc
run_script nulls.zsc
[[ "$out" == *$'nul lines\n'* ]] || fail "nulls: output:"$'\n'"$out"

# 6. Unterminated strings and blocks.
unterminated=(
  'sub main()|  printl("open string|end sub'
  'sub main()|  printl("open ^|end sub'
  'sub main()|  if 1 then|    printl("in if")|end sub'
  'sub main()|  if 0 then|    printl("in if")|end sub'
  'sub main()|  while 0|    printl("in while")|end sub'
  'sub main()|  for i = 2 to 1|end sub'
  'sub main()|  x = (1 + (2'
  'sub main()|  x = a[1'
  'sub main()|  f(1, 2'
  'sub main()'
  'sub main('
  'sub'
  'pcode "key'
  'pcode "key"|sub main()|  printl("scrambled?")|end sub'
)
i=0
for text in "${unterminated[@]}"; do
  i=$((i + 1))
  tr '|' '\n' <<<"$text" | head -c -1 > "open$i.zsc"
  run_script "open$i.zsc"
  [ "$(grep -c 'Error running script' <<<"$out")" -le 1 ] || fail "open$i.zsc: more than one report"
done

# 7. Command lines of 127 characters of quotes, signs and equals signs, and
# longer ones (the prompt keeps 127 characters).
lines=
for pattern in '"' '-' '+' '=' '"-' '=+' '"=-+ ' '-x' '""=' '/"'; do
  line=
  while [ ${#line} -lt 200 ]; do line+=$pattern; done
  lines+="${line:0:127}"$'\n'"${line:0:200}"$'\n'
done
lines+="SETENV $(printf '%0120d' 0 | tr 0 '"')"$'\n'
lines+="GETENV ==$(printf '%0118d' 0 | tr 0 '=')"$'\n'
run_input "$lines"
check_clean "127-character command lines"

# 8. Environment entries without '=' (through a small launcher) and with
# 60 KB values: left out of the 32 KB block. The shell still works.
big=$(head -c 61440 /dev/zero | tr '\0' 'v')
run_input $'GETENV BIG\nGETENV\nSETENV AFTER ok\n' BIG="$big" SMALL=1
check_clean "a 60 KB value"
[[ "$out" == *$'>GETENV BIG\n\n'* ]] || fail "a 60 KB value: GETENV BIG shows it"
[[ "$out" == *$'SMALL=1\n'* ]] || fail "a 60 KB value: the small entry is missing"
[[ "$out" == *$'>SETENV AFTER ok\nok\n'* ]] || fail "a 60 KB value: SETENV failed"
many=()
for n in $(seq 40); do many+=("FILL$n=$(head -c 1000 /dev/zero | tr '\0' f)"); done
run_input $'GETENV\nSETENV AFTER ok\nGETENV FILL40\n' "${many[@]}"
check_clean "a full environment"

cat > launch.cpp <<'EOF'
// Runs argv[1] with an environment that holds entries without '='.
#include <unistd.h>
int main(int argc, char** argv) {
  (void)argc;
  char* env[] = {(char*)"NOEQUALS", (char*)"", (char*)"=startsequal", (char*)"A=1",
                 (char*)"lower=x", (char*)"==", nullptr};
  execve(argv[1], argv + 1, env);
  return 127;
}
EOF
if ${CXX:-c++} -o launch launch.cpp 2>/dev/null; then
  out=$(printf 'GETENV\nGETENV A\nSETENV B 2\nGETENV\n' | timeout 20 ./launch "$zarn" 2>"$work/stderr"; echo "x$?")
  rc=${out##*x}
  out=${out%x*}
  err=$(cat "$work/stderr")
  check_clean "entries without '='"
  [[ "$out" == *$'>GETENV A\n1\n'* ]] || fail "entries without '=': GETENV A:"$'\n'"$out"
  [[ "$out" != *NOEQUALS* ]] || fail "entries without '=': NOEQUALS was taken over"
else
  echo "note: no C++ compiler for the launcher; entries without '=' not tried"
fi

session_end
