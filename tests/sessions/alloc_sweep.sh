#!/usr/bin/env bash
# alloc_sweep.sh ZARN ZSCRAMBLE
# Makes every allocation fail in turn. For each of a few small scripts that
# together use strings, values, members and arrays, calls, loops, files in a
# temporary folder, the environment, a nested script run through exec and a
# scrambled section, the shell runs the script once with ZARN_FAIL_ALLOC=N
# for N = 1, 2, 3, ... until the failing allocation lies beyond the whole
# run. Every run must:
#   - end with exit status 0 and nothing from a sanitizer on standard error
#     (under the sanitizer build this includes LeakSanitizer: no block may be
#     left behind);
#   - reach the next prompt: the output ends with the prompt;
#   - print at most one "Error running script" report, as the script's last
#     output, and that report says "Out of memory": memory is all that
#     fails, also where the reader could not hold a token of the script.
#     Only one allocation fails in a run, so everything before the
#     failure ran as in the full run: the output before a report must be a
#     prefix of the full output (a report stops the script at once);
#   - when it prints no report, either give the full output, or be one of the
#     documented silent outcomes: the line buffer failed (the prompt comes
#     once more), the command line could not be split or the interpreter
#     object not made (the script does not run), or a value came out short
#     (members of a copy are cut without a report when memory runs out;
#     texts joined with # or made by built-ins are not: they report "Out of
#     memory", and so does a token of the script the reader cannot hold).
# Once the failing allocation is not reached the output must be the full one.
# Then the scripts run with little memory left under the smallest budget
# (ZARN_MEM_BUDGET=65536), where every allocation past the budget fails: a
# wrapper holds part of it and runs the script through exec.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"
unset ZARN_FAIL_ALLOC ZARN_MEM_BUDGET
run_timeout=30
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

cat > values.zsc <<'EOF'
const LIMIT = 3
global g.name = "glob"
sub main()
  s = "ab" # 12 # 1.5
  printl(s, " ", len(s), " ", ucase(s), " ", mid(s, 2, 3))
  a[1] = s
  a[2].x = 7 * 6
  b = a
  b[2].x = b[2].x + 1
  printl(a[2].x, " ", b[2].x, " ", g.name, " ", LIMIT, " ", a[1])
  printl(hex(255), " ", instr(s, "12"), " ", 7 / 2.0, " ", -7 % 3, " ", "10" < "9")
end sub
EOF

cat > flow.zsc <<'EOF'
sub fact(n)
  if n <= 1 then
    return 1
  end if
  return n * fact(n - 1)
end sub
sub main()
  for i = 1 to 3
    t = t # fact(i) # ","
  next
  k = 0
  while k < 4
    k = k + 1
    if k = 2 then
      exitloop
    end if
    u = u # k
  wend
  goto done
  u = "skipped"
done:
  printl(t, " ", u, " ", k)
end sub
EOF

# An open that fails for want of memory gives -1, as any failed open, and
# the script goes on; so the handles are checked, as a careful script would.
cat > files.zsc <<'EOF'
sub main()
  h = open("out.txt", "in-out-trunc")
  if h >= 0 then
    writel(h, "line one")
    writel(h, 42)
    close(h)
  end if
  h = open("out.txt", "in")
  if h >= 0 then
    r = readl(h)
    printl(len(r), " ", lof(h))
    close(h)
  end if
  printl(rmfile("out.txt"), " ", findfirst("*.txt"))
  printl(setenv("sweepvar", "v1"), " ", getenv("SWEEPVAR"))
  printl("exec ", exec("child.zsc a b"))
end sub
EOF

# pad.zsc N SCRIPT: holds N texts of 256 bytes, then runs SCRIPT.
cat > pad.zsc <<'EOF'
sub main()
  s = "x"
  for k = 1 to 8
    s = s # s
  next
  for k = 1 to arg(1) * 1
    p[k] = s # k
  next
  printl("padded ", k - 1)
  exec(arg(2))
end sub
EOF
printf 'sub main()\nend sub\n' > nothing.zsc

cat > child.zsc <<'EOF'
sub main()
  printl("child ", argc(), " ", arg(2))
  return 5
end sub
EOF

# Locals first made at different depths of a recursion, whose frames are
# then reused by a second one.
cat > locals.zsc <<'EOF'
sub walk(n)
  if n > 0 then
    below = walk(n - 1)
  end if
  if n = 2 then
    late = "deep"
  end if
  mine = n
  return below # mine # late
end sub
sub main()
  printl(walk(4), " ", walk(4))
end sub
EOF

# The loops again behind a pcode directive, scrambled with the tool the
# test is given.
scripts="values flow files locals"
{ echo 'pcode "+Sweep"'; cat flow.zsc; } > hidden.plain
if "${2:-no-zscramble-given}" hidden.plain hidden.zsc; then
  scripts+=" hidden"
else
  fail "zscramble ('${2:-}') could not scramble hidden.plain"
fi

# The most the wrapper can hold under the smallest budget and still get to
# its exec.
budget=65536
lo=0
hi=1024
while [ $((hi - lo)) -gt 1 ]; do
  mid=$(((lo + hi) / 2))
  run "pad.zsc $mid nothing.zsc" ZARN_MEM_BUDGET=$budget
  if [[ "$out" == *"padded $mid"* ]]; then lo=$mid; else hi=$mid; fi
done
most=$lo
[ "$most" -gt 0 ] || fail "the wrapper could not hold anything under a budget of $budget"

for script in $scripts; do
  run "$script.zsc"
  full=$out
  if [ "$rc" -ne 0 ] || [ -n "$err" ]; then
    fail "$script: the run without failures ended with status $rc: $err"
    continue
  fi
  if [[ "$full" == *"Error running script"* ]]; then
    fail "$script: the run without failures reported an error (in $work, which" \
      "$([ -d "$work" ] && echo "holds: $(ls | tr '\n' ' ')" || echo "no longer exists")):"$'\n'"$full"
    continue
  fi
  # The documented silent outcomes, as whole outputs.
  banner=${full%%$'\n>'*}
  after=${full#"$banner"}
  notrun="$banner"$'\n>'"$script.zsc"$'\n\n>'
  promptagain="$banner"$'\n>'"$after"
  promptlast="$full"$'\n>'
  oom=0
  n=1
  while :; do
    run "$script.zsc" ZARN_FAIL_ALLOC=$n
    where="$script, allocation $n"
    if [ "$rc" -eq 124 ]; then
      fail "$where: still running after $run_timeout seconds"
      break
    elif [ "$rc" -ne 0 ]; then
      fail "$where: exit status $rc"$'\n'"$err"
      break
    fi
    if grep -q -E 'Sanitizer|runtime error' <<<"$err"; then
      fail "$where: sanitizer report"$'\n'"$err"
      break
    fi
    if [[ "$err" == *"was not reached"* ]]; then
      [ "$out" = "$full" ] || fail "$where: not reached, yet the output differs" \
        "$([ -d "$work" ] || echo "(the work folder no longer exists)"):"$'\n'"$out"
      break
    fi
    if [[ "$out" != *$'\n>' ]]; then
      fail "$where: the shell did not come back to its prompt:"$'\n'"$out"
    fi
    reports=$(grep -c 'Error running script' <<<"$out")
    if [ "$reports" -gt 1 ]; then
      fail "$where: $reports reports:"$'\n'"$out"
    elif [ "$reports" -eq 1 ]; then
      # The report is the script's last output: only the prompt follows.
      before=${out%%Error running script*}
      report=${out#"$before"}
      report=${report%%$'\r\n'*}
      rest=${out#"$before$report"$'\r\n'}
      if [ "$rest" != $'\n>' ]; then
        fail "$where: output after the report:"$'\n'"$out"
      elif [[ "$full" != "$before"* ]] && [[ "$promptagain" != "$before"* ]]; then
        fail "$where: the output before the report differs from the full run:"$'\n'"$out"
      elif [[ "$report" != *" : "*"." ]]; then
        fail "$where: malformed report: $report"
      fi
      if [[ "$report" == *": Out of memory." ]]; then
        oom=$((oom + 1))
      else
        fail "$where: a failed allocation reported as another error: $report"
      fi
    elif [ "$out" != "$full" ] && [ "$out" != "$notrun" ] && [ "$out" != "$promptagain" ] &&
      [ "$out" != "$promptlast" ]; then
      # A text cut short: the script still ran to its end.
      if [[ "$out" != "$banner"$'\n>'"$script.zsc"$'\n'* ]]; then
        fail "$where: unexpected output:"$'\n'"$out"
      fi
    fi
    n=$((n + 1))
    [ $n -gt 20000 ] && { fail "$script: more than 20000 allocations"; break; }
  done
  [ "$oom" -gt 0 ] || fail "$script: no run reported \"Out of memory\""
  rm -f out.txt

  # Memory that stays short: from none to about 32 KiB left beside the
  # wrapper's texts, every allocation past the budget fails, so texts may
  # be cut anywhere before the report; still no crash, the prompt at the
  # end and at most one report, which says "Out of memory".
  for less in 0 1 2 4 8 16 32 64 128; do
    [ "$less" -le "$most" ] || continue
    pad=$((most - less))
    run "pad.zsc $pad $script.zsc" ZARN_MEM_BUDGET=$budget
    where="$script, $less texts short of the most under the budget"
    if [ "$rc" -ne 0 ] || grep -q -E 'Sanitizer|runtime error' <<<"$err"; then
      fail "$where: exit status $rc"$'\n'"$err"
    elif [[ "$out" != *$'\n>' ]]; then
      fail "$where: the shell did not come back to its prompt:"$'\n'"$out"
    elif [ "$(grep -c 'Error running script' <<<"$out")" -gt 1 ]; then
      fail "$where: more than one report:"$'\n'"$out"
    elif grep 'Error running script' <<<"$out" | grep -qv ': Out of memory\.'; then
      fail "$where: a lack of memory reported as another error:"$'\n'"$out"
    fi
    rm -f out.txt
  done
done
session_end
