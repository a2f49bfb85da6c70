#!/usr/bin/env bash
# signals.sh ZARN
# Keyboard breaks and signals on a real terminal (zarn in a detached 80 x 25
# tmux pane under a plain bash):
#   - Ctrl-C during sleep: the sleep runs to its end, then the next statement
#     stops the script with "User break";
#   - Ctrl-C during getkey: raw mode, so it is the key 3;
#   - Ctrl-C during a child program: the child dies (256, ended by Ctrl-C),
#     the shell and the script go on;
#   - Ctrl-C during a long loop: "User break", and the shell goes on;
#   - SIGTERM (at the prompt) and SIGHUP (in getkey) end zarn with the
#     terminal put back: stty -a is the same before and after.
name=signals
source "$(dirname "$0")/tmux_lib.bash"
now_ms() { date +%s%3N; }

sleeper=$(command -v sleep)
sleeper_dos="C:$(printf '%s' "$sleeper" | tr / '\\')"

cat > nap.zsc <<'ZSC'
sub main()
  printl("napping")
  h = open("napping.txt")
  close(h)
  sleep(3)
  printl("not reached")
end sub
ZSC
cat > key.zsc <<'ZSC'
sub main()
  k = getkey("press a key")
  printl("")
  printl("key ", k)
end sub
ZSC
cat > child.zsc <<ZSC
sub main()
  printl("child starts")
  r = exec("$sleeper_dos 30")
  printl("child gave ", r)
end sub
ZSC
cat > loop.zsc <<'ZSC'
sub main()
  printl("looping")
  n = 0
  while 1
    n = n + 1
  wend
end sub
ZSC
cat > wait.zsc <<'ZSC'
sub main()
  k = getkey("waiting for hangup")
end sub
ZSC

# Starts zarn in the pane; its process id goes to zarn.pid.
start_zarn() {
  rm -f zarn.pid before.txt after.txt
  tm send-keys -t main "clear; stty -a > before.txt; sh -c 'echo \$\$ > zarn.pid; exec \"$zarn\"'; stty -a > after.txt; echo ZARN-ENDED" Enter
  wait_for 'or EXIT.'
}
# stty_same WHAT: the terminal settings after zarn ended are those before.
stty_same() {
  wait_for 'ZARN-ENDED'
  if ! diff before.txt after.txt >/dev/null; then
    fail "$1: terminal settings changed:"
    diff before.txt after.txt
  fi
}

start_shell 80 25
start_zarn

# ---- Ctrl-C during sleep ------------------------------------------------
tm send-keys -t main 'nap.zsc' Enter
wait_for 'napping'
wait_until "nap.zsc to make its file" test -e napping.txt
# The sleep began after the file was made, however late the test sees it.
started=$(date -r napping.txt +%s%3N)
wait_sleeping "$(cat zarn.pid)"
tm send-keys -t main C-c
wait_for "Error running script '$dos\\nap.zsc' : User break."
waited=$(( $(now_ms) - started ))
[ "$waited" -ge 2900 ] || fail "the break ended the sleep early (after $waited ms)"
pane | grep -qF 'not reached' && fail "the statement after the sleep ran"

# ---- Ctrl-C during getkey -----------------------------------------------
tm send-keys -t main 'cls' Enter
tm send-keys -t main 'key.zsc' Enter
wait_for 'press a key'
wait_raw
tm send-keys -t main C-c
wait_for 'key 3'
pane | grep -qF 'User break' && fail "Ctrl-C in getkey raised a break"

# ---- Ctrl-C during a child program ---------------------------------------
tm send-keys -t main 'cls' Enter
tm send-keys -t main 'child.zsc' Enter
wait_for 'child starts'
wait_child "$(cat zarn.pid)" sleep
tm send-keys -t main C-c
wait_for 'child gave 256'
pane | grep -qF 'User break' && fail "Ctrl-C for the child also stopped the script"

# ---- Ctrl-C during a long loop -------------------------------------------
tm send-keys -t main 'cls' Enter
tm send-keys -t main 'loop.zsc' Enter
wait_for 'looping'
tm send-keys -t main C-c
wait_for "Error running script '$dos\\loop.zsc' : User break."
# The shell goes on.
tm send-keys -t main 'GETENV NOTHING' Enter
tm send-keys -t main 'SETENV SURVIVED yes' Enter
wait_for 'yes'

# ---- SIGTERM at the prompt -------------------------------------------------
kill -TERM "$(cat zarn.pid)"
stty_same "SIGTERM"

# ---- SIGHUP while a script waits for a key (raw mode) ----------------------
start_zarn
tm send-keys -t main 'wait.zsc' Enter
wait_for 'waiting for hangup'
wait_raw
kill -HUP "$(cat zarn.pid)"
stty_same "SIGHUP"

exit $status
