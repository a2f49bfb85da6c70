#!/usr/bin/env bash
# leaving.sh ZARN
# After EXIT the host's prompt comes where it comes after any program: on
# the line after the last row the shell used, the screen's rows above it as
# they were. zarn runs as a command of a plain bash in a detached tmux pane;
# each case compares the whole pane after EXIT:
#   - 80 x 25, EXIT typed at once;
#   - 80 x 25, after output that scrolled the screen;
#   - 80 x 30 (taller than the screen) after that output, and with a line
#     drawn on the screen's last row while the prompt is near the top;
#   - 60 x 20 (smaller: the part with the cursor shows) after that output.
name=leaving
source "$(dirname "$0")/tmux_lib.bash"

cat > lines.zsc <<'ZSC'
sub main()
  for i = 1 to 40
    printl("line ", i)
  next
end sub
ZSC
cat > status.zsc <<'ZSC'
sub main()
  cls()
  txgotoxy(1, 25)
  print("status line")
  txgotoxy(1, 1)
end sub
ZSC

# session COLS ROWS [COMMAND]: the pane resized, cleared, and zarn started
# in it runs COMMAND (if given) and then EXIT; returns once the host's
# prompt is back.
only_prompt() { [ "$(pane | sed '/^$/d')" = 'READY$' ]; }
session() {
  resize "$1" "$2"
  tm send-keys -t main 'clear' Enter
  wait_until "the pane to be cleared" only_prompt
  tm send-keys -t main "'$zarn'" Enter
  wait_for 'or EXIT.'
  if [ -n "${3:-}" ]; then
    tm send-keys -t main -l "$3"
    tm send-keys -t main Enter
  fi
  tm send-keys -t main -l 'EXIT'
  tm send-keys -t main Enter
  wait_for 'READY$'
}
# The screen after `lines.zsc` and EXIT, from its row FIRST (1-based) on,
# into the expected pane from its first row: lines 19 to 40, an empty row,
# the prompt with EXIT, and the row the cursor went to.
scrolled_screen() {
  local r=1 i
  for ((i = 19; i <= 40; i++)); do
    [ $((i - 18)) -ge "$1" ] && want_row $((r++)) "line $i"
  done
  want_row $((r++)) ''
  want_row $((r++)) '>EXIT'
}

start_shell 80 25
session 80 25
want 25
want_row 1 'ZARN Command Interpreter, Version 1.17'
want_row 2 'Type a command, a script name (NAME.ZSC) or EXIT.'
want_row 4 '>EXIT'
want_row 5 'READY$'
expect_pane "80 x 25, EXIT at once"

session 80 25 lines.zsc
want 25
scrolled_screen 1
want_row 25 'READY$'
expect_pane "80 x 25, after output that scrolled"

session 80 30 lines.zsc
want 30
scrolled_screen 1
want_row 25 'READY$'
expect_pane "80 x 30, after output that scrolled"

# The status line is the last row used: the prompt goes below it.
session 80 30 status.zsc
want 30
want_row 2 '>EXIT'
want_row 25 'status line'
want_row 26 'READY$'
expect_pane "80 x 30, a line drawn on the last row"

# The pane shows the screen from its row 6 on.
session 60 20 lines.zsc
want 20
scrolled_screen 6
want_row 20 'READY$'
expect_pane "60 x 20, after output that scrolled"
exit $status
