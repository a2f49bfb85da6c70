#!/usr/bin/env bash
# screen_draw.sh ZARN
# The text screen on a real terminal: zarn runs in a detached 80 x 25 tmux
# pane under a plain bash. A script draws in colours and at positions, saves
# the screen in a block, clears it and puts the block back; getkey reads
# arrows, F1 and Ctrl-C, getstr a line with editing. After EXIT the terminal
# settings must be what they were before, the cursor visible again and the
# pane's shell prompt back.
name=screen-draw
source "$(dirname "$0")/tmux_lib.bash"
# row N [-e]: row N (1-based) of the pane.
row() {
  local n=$1
  shift
  pane "$@" | sed -n "${n}p"
}

cat > draw.zsc <<'ZSC'
sub main()
  cls()
  txsetattr(0x1E)
  txgotoxy(5, 3)
  print("YELLOW ON BLUE")
  txsetattr(0x4F)
  txgotoxy(60, 10)
  print("WHITE ON RED")
  txsetattr(7)
  txgotoxy(1, 20)
  print("plain at 1,20")
  txgotoxy(75, 21)
  print("WRAPPED")
  txcursortype(0)
  all = txgetblock(1, 1, 80, 24)
  word = txgetblock(5, 3, 10, 3)
  txgotoxy(1, 25)
  k = getkey("drawn")
  cls()
  txgotoxy(1, 25)
  k = getkey("cleared")
  txputblock(all)
  txputblock(word, 30, 15)
  txgotoxy(1, 25)
  print("restored")
  k = getkey()
  txcursortype(2)
  cls()
end sub
ZSC

cat > keys.zsc <<'ZSC'
sub main()
  cls()
  printl("ready")
  print("keys")
  for i = 1 to 5
    print(" ", getkey())
  next
  printl("")
  printl("waited ", getkey("key within 10 s: ", 10))
  s = getstr("line: ")
  printl("")
  printl("got [", s, "]")
end sub
ZSC

start_shell 80 25
tm send-keys -t main "stty -a > before.txt; '$zarn'; stty -a > after.txt; echo ZARN-ENDED" Enter
wait_for 'or EXIT.'

# ---- Drawing, saving, clearing, putting back ---------------------------
tm send-keys -t main 'draw.zsc' Enter
wait_for 'drawn'
drawn=$(pane)
drawn_e=$(pane -e)
[ "$(row 3)" = "    YELLOW ON BLUE" ] || fail "row 3: '$(row 3)'"
[ "$(row 10)" = "$(printf '%59s' '')WHITE ON RED" ] || fail "row 10: '$(row 10)'"
[ "$(row 20)" = "plain at 1,20" ] || fail "row 20: '$(row 20)'"
[ "$(row 21)" = "$(printf '%74s' '')WRAPPE" ] || fail "row 21: '$(row 21)'"
[ "$(row 22)" = "D" ] || fail "row 22: '$(row 22)'"
# Yellow on blue is bright yellow (93) on blue (44); bright white on red 97/41.
row 3 -e | grep -qF $'\e[93m\e[44mYELLOW ON BLUE' || fail "colours of row 3: $(row 3 -e | cat -v)"
row 10 -e | grep -qF $'\e[97m\e[41mWHITE ON RED' || fail "colours of row 10: $(row 10 -e | cat -v)"
[ "$(tm display -p -t main '#{cursor_flag}')" = 0 ] || fail "txcursortype(0) left the cursor visible"

tm send-keys -t main 'k'
wait_for 'cleared'
[ -z "$(pane | head -n 24 | tr -d ' \n')" ] || fail "cls left text behind:" "$(pane | head -n 24)"

tm send-keys -t main 'k'
wait_for 'restored'
restored=$(pane)
restored_e=$(pane -e)
# The whole block back where it came from; the small one at column 30, row 15.
diff <(head -n 14 <<<"$drawn_e") <(head -n 14 <<<"$restored_e") >/dev/null ||
  fail "rows 1-14 (with colours) differ after txputblock"
diff <(sed -n '16,24p' <<<"$drawn") <(sed -n '16,24p' <<<"$restored") >/dev/null ||
  fail "rows 16-24 differ after txputblock"
[ "$(row 15)" = "$(printf '%29s' '')YELLOW" ] || fail "row 15: '$(row 15)'"
row 15 -e | grep -qF $'\e[93m\e[44mYELLOW' || fail "colours of row 15: $(row 15 -e | cat -v)"
tm send-keys -t main 'k'
wait_for '>'

# ---- Keys ----------------------------------------------------------------
tm send-keys -t main 'keys.zsc' Enter
wait_for 'ready'
# Up, Down and F1 are extended keys (scan code << 8); Ctrl-C is the key 3
# when it comes while getkey reads (typed between two reads it would be the
# break).
tm send-keys -t main Up Down F1 x
wait_for 'keys 18432 20480 15104 120'
wait_raw
tm send-keys -t main C-c
wait_for 'key within 10 s:'
[ "$(row 2)" = "keys 18432 20480 15104 120 3" ] || fail "keys: '$(row 2)'"
tm send-keys -t main q
wait_for 'line:'
[ "$(row 3)" = "key within 10 s: waited 113" ] || fail "getkey with a time-out: '$(row 3)'"
tm send-keys -t main abcd BSpace Left Z Enter
wait_for 'got ['
line_closed() { row 5 | grep -qF ']'; }
wait_until "the rest of the got line" line_closed
row 5 | grep -qF 'got [abZ]' || fail "getstr: '$(pane | sed -n '4,6p')'"

# ---- Leaving -----------------------------------------------------------
tm send-keys -t main 'EXIT' Enter
wait_for 'ZARN-ENDED'
wait_for 'READY$'
if ! diff before.txt after.txt >/dev/null; then
  fail "terminal settings changed:"
  diff before.txt after.txt
fi
[ "$(tm display -p -t main '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden after EXIT"
exit $status
