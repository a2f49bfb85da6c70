#!/usr/bin/env bash
# zsc_terminal.sh ZARN
# zsc (beside ZARN) on a real terminal, under a plain bash in an 80 x 24
# tmux pane: a script that only prints leaves its lines in place below the
# host's, and the host prompt follows them; a script that draws gets the
# whole screen, and afterwards the host's lines are back as they were, the
# terminal modes are unchanged (stty -g) and an error report made while it
# drew shows below them; a script that reads no keys leaves the terminal's
# modes to the pager it writes to; a drawing script stopped and continued
# gets its screen back, and the host's lines are still there at the end;
# a script that reads a line in place echoes it there. Every check compares
# the whole pane.
name=zsc-terminal
source "$(dirname "$0")/tmux_lib.bash"
zscdir=$(dirname "$zarn")
[ -x "$zscdir/zsc" ] || { echo "FAIL: no zsc beside $zarn"; exit 1; }

cat > print.zsc <<'ZSC'
sub main()
  printl("printed one")
  print("printed ")
  printl("two")
end sub
ZSC
cat > draw.zsc <<'ZSC'
sub main()
  printl("before drawing")
  cls()
  txsetattr(30)
  txgotoxy(30, 10)
  print("DRAWN")
  return getkey()
end sub
ZSC
cat > drawfail.zsc <<'ZSC'
sub main()
  cls()
  txgotoxy(5, 5)
  print("FAILING")
  k = getkey()
  x = 1 / 0
end sub
ZSC
cat > drawwait.zsc <<'ZSC'
sub main()
  cls()
  txgotoxy(20, 8)
  print("WAITING")
  return getkey()
end sub
ZSC

cat > ask.zsc <<'ZSC'
sub main()
  name = getstr("Name? ")
  printl("")
  printl("Hello, ", name)
end sub
ZSC

# The pager's side: once the script runs, the terminal's modes must still be
# the ones found before.
cat > spin.zsc <<'ZSC'
sub main()
  mkdir("ready")
  while findfirst("stop.txt") = ""
  wend
  printl("spun")
end sub
ZSC
cat > pager.sh <<'SH'
before=$(stty -g)
zsc spin.zsc | {
  until [ -d ready ]; do sleep 0.02; done
  during=$(stty -g < /dev/tty)
  : > stop.txt
  cat > /dev/null
  [ "$during" = "$before" ] && echo "same modes under a pager" || echo "modes changed under a pager"
}
SH

# shows ROW...: the pane holds these rows (trailing blanks dropped) and
# blank rows below them, 24 in all (a drawing may still be on its way).
shows() {
  local i=0 r
  want 24
  for r in "$@"; do want_row $((i += 1)) "$r"; done
  expect_pane "the pane"
}
# settle TEXT N: waits until TEXT is on the pane N times.
appears() { [ "$(pane | grep -cF -- "$1")" -ge "$2" ]; }
settle() { wait_until "$2 x '$1'" appears "$1" "$2"; }

start_shell 80 24 PS1='host$ ' PATH="$zscdir:/usr/bin:/bin"
tm send-keys -t main -l 'echo first line; stty -g > before.txt'
tm send-keys -t main Enter
settle 'host$' 2

tm send-keys -t main -l 'zsc print.zsc'
tm send-keys -t main Enter
settle 'host$' 3
shows 'host$ echo first line; stty -g > before.txt' 'first line' \
      'host$ zsc print.zsc' 'printed one' 'printed two' 'host$'

tm send-keys -t main -l 'zsc draw.zsc'
tm send-keys -t main Enter
wait_for DRAWN
rows=()
for ((i = 1; i < 10; i++)); do rows+=(''); done
shows "${rows[@]}" "$(printf '%29s' '')DRAWN"
tm send-keys -t main -l 'x'
settle 'host$' 4
tm send-keys -t main -l 'echo "status $?"; stty -g | cmp -s - before.txt && echo same modes'
tm send-keys -t main Enter
settle 'host$' 5
host=('host$ echo first line; stty -g > before.txt' 'first line'
      'host$ zsc print.zsc' 'printed one' 'printed two'
      'host$ zsc draw.zsc' 'before drawing'
      'host$ echo "status $?"; stty -g | cmp -s - before.txt && echo same modes'
      'status 120' 'same modes')
shows "${host[@]}" 'host$'

tm send-keys -t main -l 'zsc drawfail.zsc'
tm send-keys -t main Enter
wait_for FAILING
tm send-keys -t main -l 'q'
settle 'host$' 6
# The report is one line; the terminal wraps it at the 80th column.
mapfile -t report < <(echo "Error running script '$dos\\drawfail.zsc' (line 6) : Divide by zero." | fold -w 80)
shows "${host[@]}" 'host$ zsc drawfail.zsc' "${report[@]}" 'host$'

tm send-keys -t main -l 'bash pager.sh'
tm send-keys -t main Enter
settle 'host$' 7
host+=('host$ zsc drawfail.zsc' "${report[@]}" 'host$ bash pager.sh' 'same modes under a pager')
shows "${host[@]}" 'host$'

# A stop from outside (SIGTSTP to zsc, the child of the pane's bash) hands
# the normal screen back; fg brings the drawing back on the alternate one.
tm send-keys -t main -l 'zsc drawwait.zsc'
tm send-keys -t main Enter
wait_for WAITING
shell_pid=$(tm list-panes -t main -F '#{pane_pid}')
zsc_pid=$(ps -o pid= --ppid "$shell_pid" | tr -d ' ')
[ -n "$zsc_pid" ] || { fail "no zsc below the pane's shell"; exit 1; }
kill -TSTP "$zsc_pid"
wait_for Stopped
tm send-keys -t main -l 'fg'
tm send-keys -t main Enter
wait_for WAITING
wait_raw
rows=()
for ((i = 1; i < 8; i++)); do rows+=(''); done
shows "${rows[@]}" "$(printf '%19s' '')WAITING"
tm send-keys -t main -l 'k'
settle 'host$' 9
shows "${host[@]}" 'host$ zsc drawwait.zsc' '' "$(pane | grep -F 'Stopped' | sed 's/ *$//')" \
      'host$ fg' 'zsc drawwait.zsc' 'host$'

# Keys typed on the terminal, echoed in place with the line editor's
# editing; the terminal's modes are as before afterwards.
tm send-keys -t main -l 'clear'
tm send-keys -t main Enter
settle 'host$' 1
tm send-keys -t main -l 'zsc ask.zsc; stty -g | cmp -s - before.txt && echo same modes'
tm send-keys -t main Enter
wait_for 'Name?'
tm send-keys -t main -l 'Anx'
tm send-keys -t main BSpace
tm send-keys -t main -l 'n'
tm send-keys -t main Enter
settle 'host$' 2
shows 'host$ zsc ask.zsc; stty -g | cmp -s - before.txt && echo same modes' 'Name? Ann' 'Hello, Ann' \
      'same modes' 'host$'

exit $status
