#!/usr/bin/env bash
# stack_limits.sh ZARN [ZSCRAMBLE]
# Deep nesting of every kind. Recursion that has no end or nests far beyond
# the stack (calls, calls in the arguments of calls, parentheses, index
# brackets, a script that runs itself through exec) stops the script
# cleanly when the stack budget is used up: one "Out of stack space" report
# (for a chain of scripts the innermost exec may instead be refused with the
# value -1), no crash, the shell back at its prompt. Blocks do not recurse:
# IF, WHILE and FOR nested 10,000 deep simply work. At least 1,000 nested
# script calls work. The recursions run twice: as they are, and with the
# process stack limited to 1 MiB (the interpreter keeps to its own stack).
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"
unset ZARN_FAIL_ALLOC ZARN_MEM_BUDGET
run_timeout=120
run_mixed=1

repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }

cat > calls.zsc <<'EOF'
sub f(n)
  return f(n + 1) + 1
end sub
sub main()
  f(1)
  printl("not reached")
end sub
EOF

{
  echo 'sub main()'
  printf '  x = %s1%s\n' "$(repeat '(' 100000)" "$(repeat ')' 100000)"
  echo '  printl("not reached")'
  echo 'end sub'
} > parens.zsc

{
  echo 'sub main()'
  printf '  x = %s1%s\n' "$(head -c 100000 /dev/zero | sed 's/\x0/a[/g')" "$(repeat ']' 100000)"
  echo '  printl("not reached")'
  echo 'end sub'
} > brackets.zsc

# Calls 100,000 deep in the arguments of calls: of a subroutine of the
# script, and of a built-in.
for callee in f len; do
  {
    echo 'sub f(n)'
    echo '  return n'
    echo 'end sub'
    echo 'sub main()'
    printf '  x = %s1%s\n' "$(head -c 100000 /dev/zero | sed "s/\x0/$callee(/g")" "$(repeat ')' 100000)"
    echo '  printl("not reached")'
    echo 'end sub'
  } > "arguments_$callee.zsc"
done

# Blocks 10,000 deep, each entered once.
{
  echo 'sub main()'
  echo '  k = 0'
  for _ in $(seq 10000); do echo 'if k = 0 then'; done
  echo '  printl("innermost if")'
  for _ in $(seq 10000); do echo 'end if'; done
  for _ in $(seq 10000); do echo 'while k < 1'; done
  echo '  k = 1'
  echo '  printl("innermost while")'
  for _ in $(seq 10000); do echo 'wend'; done
  for _ in $(seq 10000); do echo 'for i = 1 to 1'; done
  echo '  printl("innermost for")'
  for _ in $(seq 10000); do echo 'next'; done
  echo '  printl("blocks done")'
  echo 'end sub'
} > blocks.zsc

# Runs itself with a counter until exec refuses or the stack runs out.
cat > chain.zsc <<'EOF'
sub main()
  n = arg(1) + 1
  printl("level ", n)
  r = exec("chain.zsc " # n)
  if r = -1 then
    printl("refused below ", n)
    return 0
  end if
  return r
end sub
EOF

# Exactly 1,000 levels; each level returns the depth the deepest reached.
cat > nest.zsc <<'EOF'
sub main()
  n = arg(1) + 1
  if n < 1000 then
    return exec("nest.zsc " # n)
  end if
  return n
end sub
EOF
cat > nesttop.zsc <<'EOF'
sub main()
  printl("deepest ", exec("nest.zsc 0"))
end sub
EOF

# The script stopped with exactly one "Out of stack space" report, and the
# shell came back to its prompt.
expect_stack_report() {
  local name=$1 how=$2
  run "$name.zsc"
  [ "$rc" -eq 0 ] || { fail "$name ($how): exit status $rc"; return; }
  local reports
  reports=$(grep -F "Error running script '$dos\\$name.zsc' (line " <<<"$out" | grep -c -F $' : Out of stack space.\r')
  [ "$reports" -eq 1 ] || fail "$name ($how): $reports stack reports:"$'\n'"${out:0:2000}"
  [ "$(grep -c 'Error running script' <<<"$out")" -eq 1 ] || fail "$name ($how): other reports:"$'\n'"${out:0:2000}"
  [[ "$out" != *"not reached"* ]] || fail "$name ($how): the script went on after the report"
  [[ "$out" == *$'\n>' ]] || fail "$name ($how): no prompt at the end"
}

check_all() {
  local how=$1
  for name in calls parens brackets arguments_f arguments_len; do expect_stack_report "$name" "$how"; done

  run chain.zsc
  [ "$rc" -eq 0 ] || fail "chain ($how): exit status $rc"
  local levels deepest
  levels=$(grep -c '^level ' <<<"$out")
  deepest=$(grep '^level ' <<<"$out" | tail -n 1)
  [ "$levels" -ge 1000 ] || fail "chain ($how): only $levels nested scripts ran"
  [ "$deepest" = "level $levels" ] || fail "chain ($how): levels out of order"
  local stopped
  stopped=$(grep -c -e '^refused below ' -e 'Out of stack space' <<<"$out")
  [ "$stopped" -eq 1 ] || fail "chain ($how): the chain did not stop exactly once:"$'\n'"$(tail -n 5 <<<"$out")"
  [ "$(grep -c 'Error running script' <<<"$out")" -le 1 ] || fail "chain ($how): more than one report"
  [[ "$out" == *$'\n>' ]] || fail "chain ($how): no prompt at the end"

  run nesttop.zsc
  [ "$rc" -eq 0 ] || fail "nest ($how): exit status $rc"
  [[ "$out" == *$'>nesttop.zsc\ndeepest 1000\n\n>' ]] || fail "nest ($how): output:"$'\n'"${out:0:2000}"
}

check_all "default stack"

# Blocks do not touch the machine stack: once is enough. (Leaving a loop
# scans its body again from the loop's head, so 10,000 nested loops take a
# while.)
run blocks.zsc
[ "$rc" -eq 0 ] || fail "blocks: exit status $rc"
want=$'innermost if\ninnermost while\ninnermost for\nblocks done\n\n>'
[[ "$out" == *$'>blocks.zsc\n'"$want" ]] || fail "blocks: output:"$'\n'"${out:0:2000}"

# The same with a small process stack, in a subshell.
(
  ulimit -s 1024
  check_all "ulimit -s 1024"
  exit $((failures != 0))
) || failures=$((failures + 1))
session_end
