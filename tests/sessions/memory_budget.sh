#!/usr/bin/env bash
# memory_budget.sh ZARN [ZSCRAMBLE]
# ZARN_MEM_BUDGET: a plain decimal number of bytes, K, M or G welcome, of
# at least 64 KiB. Anything else is refused at start, before the banner:
# a message on standard error and exit status 2. A good value starts the
# shell, and at the end of the input the shell ends even when a script has
# used up all of its memory.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"

# budget VALUE INPUT : runs zarn with that budget under a time-out (a shell
# that loops at the end of its input fails); sets status, out and err.
budget() {
  printf '%s' "$2" > "$results/input"
  ZARN_MEM_BUDGET=$1 timeout 30 "$zarn" < "$results/input" 2> "$results/err" | head -c 100000 > "$results/out"
  status=${PIPESTATUS[0]}
  out=$(cat "$results/out")
  err=$(cat "$results/err")
}

bad=(abc 0 1 16 100 0x1000 1e9 '' ' 65536' '65536 ' -65536 +65536 65535 63K 64KB 1.5M 0x10000
  99999999999999999999 18014398509481984K)
for value in "${bad[@]}"; do
  budget "$value" $'EXIT\n'
  [ "$status" -eq 2 ] || fail "budget '$value': exit status $status, not 2"
  [ -z "$out" ] || fail "budget '$value': wrote to standard output: $(head -c 200 <<<"$out")"
  [[ "$err" == *"ZARN_MEM_BUDGET=\"$value\" is not a memory budget"* ]] ||
    fail "budget '$value': no message on standard error (got '$err')"
done

cat > small.zsc <<'ZSC'
sub main()
  printl("ran ", 6 * 7)
end sub
ZSC
good=(65536 64K 64k 1M 256m 1G 268435456)
for value in "${good[@]}"; do
  budget "$value" $'small.zsc\nEXIT\n'
  [ "$status" -eq 0 ] || fail "budget '$value': exit status $status ($err)"
  [[ "$out" == *$'\n>small.zsc\nran 42\n\n>EXIT' ]] || fail "budget '$value': the script did not run: $out"
done

# The smallest budget: a script that fills it stops with "Out of memory",
# and the end of the input (after that line, or at once) ends the shell.
cat > fill.zsc <<'ZSC'
sub main()
  s = "0123456789abcdef"
  k = 0
  while 1
    k = k + 1
    a[k] = s # k
  wend
end sub
ZSC
budget 64K $'fill.zsc\n'
[ "$status" -eq 0 ] || fail "full memory: exit status $status"
[[ "$out" == *"Out of memory."*$'\n\n>' ]] || fail "full memory: no report, or no end: $(tail -c 300 <<<"$out")"
budget 64K ''
[ "$status" -eq 0 ] || fail "no input: exit status $status"

session_end
