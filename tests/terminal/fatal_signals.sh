#!/usr/bin/env bash
# fatal_signals.sh ZARN
# Each catchable signal whose default action ends a process, sent while a
# script has set colours, hidden the cursor and waits in getkey (the
# terminal in raw mode): zarn dies of that signal, and the terminal is as it
# was before (stty -g the same, the cursor visible, the next output in the
# terminal's own colours). SIGXFSZ, SIGPIPE and (with the terminal as the
# output) SIGALRM leave zarn running. With standard output a pipe (stream
# mode, keys still from the terminal) SIGALRM and SIGUSR1 put the terminal
# back as well.
name=fatal-signals
source "$(dirname "$0")/tmux_lib.bash"

cat > wait.zsc <<'ZSC'
sub main()
  txsetattr(0x1E)
  cls()
  txcursortype(0)
  print("waiting")
  k = getkey()
  printl("")
  printl("key ", k)
end sub
ZSC

# The terminal's settings before and after zarn, and zarn's exit status,
# from a non-interactive bash: an interactive one puts back the settings of
# a job killed by a signal itself, which would hide what zarn left.
# Every run starts from the settings found at the first, so that a run
# which left them broken cannot hide the fault from the next one.
cat > run.sh <<'SH'
[ -f original.txt ] || stty -g > original.txt
stty "$(cat original.txt)"
stty -g > before.txt
if [ "${2:-}" = pipe ]; then
  sh -c 'echo $$ > zarn.pid; exec "$0"' "$1" | cat
  code=${PIPESTATUS[0]}
else
  sh -c 'echo $$ > zarn.pid; exec "$0"' "$1"
  code=$?
fi
echo "ZARN-ENDED $code"
stty -g > after.txt
SH

# start [pipe]: zarn in the pane (its process id in zarn.pid) running
# wait.zsc; with `pipe` its output goes through a pipe to the terminal.
start() {
  rm -f zarn.pid before.txt after.txt
  tm send-keys -t main "clear; bash run.sh '$zarn' $*" Enter
  wait_for 'or EXIT.'
  tm send-keys -t main 'wait.zsc' Enter
  wait_for 'waiting'
  wait_raw
}
# Whether the colours in force where "ZARN-ENDED" was printed are the
# terminal's own: every SGR sequence of the pane up to there, applied in turn.
colours_reset() {
  local text fg=default bg=default p ps
  text=$(pane -e | tr '\n' ' ')
  text=${text%%ZARN-ENDED*}
  local sgr=$'\e''\[([0-9;]*)m(.*)'
  while [[ $text =~ $sgr ]]; do
    text=${BASH_REMATCH[2]}
    IFS=';' read -ra ps <<<"${BASH_REMATCH[1]:-0}"
    for p in "${ps[@]}"; do
      case $p in
        0 | '') fg=default bg=default ;;
        39) fg=default ;;
        49) bg=default ;;
        3[0-7] | 9[0-7]) fg=$p ;;
        4[0-7] | 10[0-7]) bg=$p ;;
      esac
    done
  done
  [ "$fg/$bg" = default/default ]
}
# killed_by SIG [NOTE]: zarn died of SIG, the terminal is put back.
killed_by() {
  local sig=$1 number what="SIG$1${2:+ ($2)}"
  number=$(kill -l "$sig")
  kill -s "$sig" "$(cat zarn.pid)"
  wait_for "ZARN-ENDED"
  wait_until "run.sh to note the modes after zarn" test -s after.txt
  pane | grep -qF "ZARN-ENDED $((128 + number))" ||
    fail "$what: zarn did not die of the signal: $(pane | grep ZARN-ENDED)"
  cmp -s before.txt after.txt || fail "$what: stty -g changed: $(cat before.txt) / $(cat after.txt)"
  [ "$(tm display -p -t main '#{cursor_flag}')" = 1 ] || fail "$what: the cursor stayed hidden"
  colours_reset || fail "$what: the script's colours stayed: $(pane -e | grep -F ZARN-ENDED | cat -v)"
}

start_shell 80 25

for sig in USR1 USR2 VTALRM PROF XCPU TRAP SYS IO PWR STKFLT RTMIN RTMAX TERM HUP; do
  start
  killed_by "$sig"
done

# ---- Signals that leave zarn running ---------------------------------------
start
# zarn, waiting for a key, takes each signal before it could read another
# key: the key read afterwards shows that it lives.
for sig in XFSZ PIPE ALRM; do kill -s "$sig" "$(cat zarn.pid)"; done
tm send-keys -t main q
wait_for 'key 113'
tm send-keys -t main 'EXIT' Enter
wait_for 'ZARN-ENDED 0'

# ---- Stream mode: the output is a pipe, the keys come from the terminal -----
for sig in ALRM USR1; do
  start pipe
  killed_by "$sig" "output to a pipe"
done
exit $status
