#!/usr/bin/env bash
# shell_interactive.sh ZARN
# The prompt on a real terminal: zarn runs in a detached 80 x 25 tmux pane
# under a plain bash. The banner and the prompt appear; typed text is echoed;
# Backspace and Left delete the last character (and nothing on an empty
# line); Ctrl-C at the prompt is stored as the character 3; a 128th
# character is ignored; Ctrl-C stops a running script with "User break" and
# the shell goes on; after EXIT the terminal settings are as before.
name=shell-interactive
source "$(dirname "$0")/tmux_lib.bash"
# last_rows N: the last N non-empty rows of the pane.
last_rows() { pane | sed '/^ *$/d' | tail -n "$1"; }
# at_prompt: the last non-empty row is the bare prompt, so what the command
# before it printed has all been drawn.
at_prompt() { [ "$(last_rows 1)" = ">" ]; }

# Shows the variables the typed lines set, byte by byte where it matters.
cat > show.zsc <<'ZSC'
sub main()
  c = getenv("C")
  printl("C: len ", len(c), " codes ", asc(c), ",", asc(mid(c, 2)), ",", asc(mid(c, 3)))
  printl("E: [", getenv("E"), "] L: len ", len(getenv("L")), " last ", right(getenv("L"), 1))
end sub
ZSC
cat > loop.zsc <<'ZSC'
sub main()
  printl("looping")
  h = open("running.txt")
  close(h)
  n = 0
  while 1
    n = n + 1
  wend
end sub
ZSC

start_shell 80 25
tm send-keys -t main "stty -a > before.txt; '$zarn'; stty -a > after.txt; echo ZARN-ENDED" Enter
wait_for 'ZARN Command Interpreter, Version 1.17'

# The banner on the first row, its second line, an empty row, the prompt.
wait_until "the first prompt" at_prompt
rows=$(pane)
[ "$(sed -n 1p <<<"$rows")" = "ZARN Command Interpreter, Version 1.17" ] || fail "row 1: $(sed -n 1p <<<"$rows")"
[ -n "$(sed -n 2p <<<"$rows")" ] || fail "no second banner line"
[ "$(sed -n 4p <<<"$rows")" = ">" ] || fail "the prompt is not on row 4: $(sed -n 1,5p <<<"$rows")"

# Backspace on an empty line leaves the prompt alone; typed text shows as
# typed; Backspace and Left each take the last character back.
tm send-keys -t main BSpace BSpace
tm send-keys -t main -l 'SETENV E abcd'
wait_for '>SETENV E abcd'
tm send-keys -t main BSpace Left
wait_for '>SETENV E ab'
tm send-keys -t main -l 'Z'
wait_for '>SETENV E abZ'
tm send-keys -t main Enter
wait_until "the prompt after SETENV" at_prompt

# Ctrl-C at the prompt is a character of the line (code 3), not a break;
# it is typed once the line editor reads keys (between two reads it would
# be the break).
tm send-keys -t main -l 'SETENV C a'
wait_for '>SETENV C a'
wait_raw
tm send-keys -t main C-c
tm send-keys -t main -l 'b'
tm send-keys -t main Enter

# The line holds 127 characters: "SETENV L " and 118 x, then one y; the
# characters after the 127th are not taken.
long="SETENV L $(printf 'x%.0s' $(seq 117))y"
tm send-keys -t main -l "${long}zzz"
tm send-keys -t main Enter
tm send-keys -t main -l 'show.zsc'
tm send-keys -t main Enter
wait_for 'L: len'
wait_until "the prompt after show.zsc" at_prompt
last_rows 3 | grep -qxF 'C: len 3 codes 97,3,98' || fail "Ctrl-C at the prompt: $(last_rows 3)"
last_rows 3 | grep -qxF 'E: [abZ] L: len 118 last y' || fail "line editing: $(last_rows 3)"
pane | grep -qF 'yz' && fail "a character past the 127th was echoed: $(pane | grep -F yz)"

# Ctrl-C while a script runs stops it with "User break"; the shell goes on.
# What the script printed before its loop shows while the loop runs.
tm send-keys -t main -l 'loop.zsc'
tm send-keys -t main Enter
wait_until "loop.zsc to start" test -e running.txt
shows_looping() { pane | grep -qxF 'looping'; }
wait_until "the output printed before the loop to show while it runs" shows_looping
tm send-keys -t main C-c
wait_for 'User break'
wait_until "the prompt after the break" at_prompt
# The report has no line number; it may wrap at column 80.
pane | tr -d '\n' | grep -qF "Error running script '$dos\\loop.zsc' : User break." ||
  fail "the break report: $(pane | grep -A1 -F 'Error running')"
tm send-keys -t main -l 'GETENV E'
tm send-keys -t main Enter
wait_for '>GETENV E'
wait_until "the prompt after GETENV" at_prompt
[ "$(last_rows 2 | head -n 1)" = "abZ" ] || fail "the shell after the break: $(last_rows 3)"

# A break during sleep does not cut the sleep short: the script stops at
# the statement after it. With break(0) the break is dropped altogether.
cat > sleepy.zsc <<'ZSC'
sub main()
  h = open("sleeping.txt")
  close(h)
  sleep(3)
  printl("not reached")
end sub
ZSC
cat > nobreak.zsc <<'ZSC'
sub main()
  printl("old setting ", break(0))
  h = open("sleeping.txt")
  close(h)
  sleep(2)
  printl("kept going")
end sub
ZSC
# run_sleeper NAME: starts the script and sends Ctrl-C once it sleeps;
# leaves in $started the time in milliseconds when its sleep began at the
# latest (the script made sleeping.txt just before: the file's time says
# when, however late the test saw it).
run_sleeper() {
  rm -f sleeping.txt
  tm send-keys -t main -l 'CLS'
  tm send-keys -t main Enter
  tm send-keys -t main -l "$1"
  tm send-keys -t main Enter
  wait_until "$1 to start" test -e sleeping.txt
  started=$(date -r sleeping.txt +%s%3N)
  wait_sleeping "$(pgrep -P "$(tm display -p -t main '#{pane_pid}')" -x zarn)"
  tm send-keys -t main C-c
}
run_sleeper sleepy.zsc
wait_for 'User break'
waited=$(( $(date +%s%3N) - started ))
[ "$waited" -ge 2900 ] || fail "the break ended sleep(3) after $waited ms"
pane | grep -qF 'not reached' && fail "the statement after the sleep ran"
run_sleeper nobreak.zsc
wait_for 'kept going'
pane | grep -qF 'User break' && fail "a break with break(0) stopped the script"
pane | grep -qxF 'old setting 1' || fail "break(0): $(last_rows 3)"

tm send-keys -t main -l 'exit'
tm send-keys -t main Enter
wait_for 'ZARN-ENDED'
wait_for 'READY$'
if ! diff before.txt after.txt >/dev/null; then
  fail "terminal settings changed:"
  diff before.txt after.txt
fi
exit $status
