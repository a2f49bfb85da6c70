#!/usr/bin/env bash
# break_key.sh ZARN
# Ctrl-\ is the PC's Ctrl-Break (zarn in a detached 80 x 25 tmux pane under
# a plain bash):
#   - in a getstr loop (raw mode, where Ctrl-C is a character) it leaves the
#     ignored zero key code and raises the break: getstr goes on until
#     Enter, then the script stops with "User break";
#   - at the prompt it is ignored, and the line typed around it is kept;
#   - in a long loop (no key being read: SIGQUIT) it raises the break like
#     Ctrl-C, and the shell lives on; so does a SIGQUIT from outside;
#   - while a program runs it goes to the program alone (ended by SIGQUIT:
#     512 + 3), and the script goes on;
#   - after EXIT, stty -g is what it was before.
name=breakkey
source "$(dirname "$0")/tmux_lib.bash"

cat > ask.zsc <<'ZSC'
sub main()
  while 1
    s = getstr("name? ")
    printl("")
    printl("got [", s, "] ", len(s))
  wend
end sub
ZSC
sleeper=$(command -v sleep)
sleeper_dos="C:$(printf '%s' "$sleeper" | tr / '\\')"
cat > child.zsc <<ZSC
sub main()
  printl("child starts")
  r = exec("$sleeper_dos 30")
  printl("child gave ", r)
end sub
ZSC
cat > spin.zsc <<'ZSC'
sub main()
  printl("spinning")
  while 1
  wend
end sub
ZSC

start_shell 80 25
tm send-keys -t main "clear; stty -g > before.txt; sh -c 'echo \$\$ > zarn.pid; exec \"$zarn\"'; stty -g > after.txt; echo ZARN-ENDED" Enter
wait_for 'or EXIT.'

# ---- a getstr loop -------------------------------------------------------
tm send-keys -t main 'ask.zsc' Enter
wait_for 'name?'
# Ctrl-C once the line editor reads keys: typed between two reads it
# would be the break.
tm send-keys -t main 'ab'
wait_for 'name? ab'
wait_raw
tm send-keys -t main C-c 'c' Enter
wait_for 'got [ab'
# The line is whole once the loop has asked again.
asked_twice() { [ "$(pane | grep -c 'name?')" -ge 2 ]; }
wait_until "the second question" asked_twice
pane | grep -q "got \[ab.*c\] 4" || fail "Ctrl-C in getstr is not the character 3"
tm send-keys -t main 'x' 'C-\' 'y'
# The y shows in the line: getstr went on after the break.
wait_for 'name? xy'
pane | grep -qF 'User break' && fail "Ctrl-Break ended getstr before Enter"
tm send-keys -t main Enter
wait_for "Error running script '$dos\\ask.zsc' : User break."
pane | grep -qF 'got [xy]' && fail "the statement after getstr ran"

# ---- at the prompt ---------------------------------------------------------
tm send-keys -t main 'cls' Enter
tm send-keys -t main 'SETENV BR' 'C-\' 'K kept' Enter
wait_for 'kept'
pane | grep -qF 'Unable to execute' && fail "Ctrl-Break at the prompt changed the line"

# ---- a long loop: SIGQUIT from the key, then from outside ------------------
tm send-keys -t main 'cls' Enter
tm send-keys -t main 'spin.zsc' Enter
wait_for 'spinning'
tm send-keys -t main 'C-\'
wait_for "Error running script '$dos\\spin.zsc' : User break."
tm send-keys -t main 'cls' Enter
tm send-keys -t main 'spin.zsc' Enter
wait_for 'spinning'
kill -QUIT "$(cat zarn.pid)"
wait_for "Error running script '$dos\\spin.zsc' : User break."
kill -QUIT "$(cat zarn.pid)"  # at the prompt: nothing happens (the shell goes on below)

# ---- a program running ------------------------------------------------------
tm send-keys -t main 'cls' Enter
tm send-keys -t main 'child.zsc' Enter
wait_for 'child starts'
wait_child "$(cat zarn.pid)" sleep
tm send-keys -t main 'C-\'
wait_for 'child gave 515'
pane | grep -qF 'User break' && fail "Ctrl-Break for the program also stopped the script"

# ---- the shell lives on, and puts the terminal back at EXIT ---------------
tm send-keys -t main 'SETENV SURVIVED yes' Enter
wait_for 'yes'
tm send-keys -t main 'EXIT' Enter
wait_for 'ZARN-ENDED'
if ! cmp -s before.txt after.txt; then
  fail "stty -g changed: $(cat before.txt) -> $(cat after.txt)"
fi
exit $status
