#!/usr/bin/env bash
# screen_view.sh ZARN
# The whole pane shows exactly what the virtual screen holds (each test
# compares every row of the pane, also those below and right of the
# screen's 80 x 25 cells):
#   - after child programs left text all over the terminal, a script's cls,
#     txgotoxy and print, and CLS at the prompt, repaint every cell;
#   - a terminal smaller than the screen (80 x 24, 60 x 20) shows the part
#     that holds the cursor, as output scrolls and as a line is typed;
#   - a resize redraws at once while getkey, getstr or the prompt waits,
#     and while a script sleeps.
# After EXIT the terminal's settings are what they were.
name=screen-view
source "$(dirname "$0")/tmux_lib.bash"


digits=
for ((j = 0; j < 7; j++)); do digits+=0123456789; done
# The rows wide.zsc draws: "N " and seventy digits.
wide_line() { printf '%s %s' "$1" "$digits"; }

cat > centre.zsc <<'ZSC'
sub main()
  cls()
  txgotoxy(30, 5)
  print("centered")
  k = getkey()
end sub
ZSC
cat > scroll.zsc <<'ZSC'
sub main()
  cls()
  for i = 1 to 40
    printl("line ", i)
  next
  s = getstr("name? ")
  printl("")
  printl("hello ", s)
end sub
ZSC
cat > wide.zsc <<'ZSC'
sub main()
  cls()
  s = ""
  for j = 1 to 7
    s = s # "0123456789"
  next
  for i = 1 to 24
    txgotoxy(1, i)
    print(i, " ", s)
  next
  txgotoxy(60, 10)
  k = getkey("key?")
  txgotoxy(1, 25)
  t = getstr("text? ")
  cls()
  print("got ", k, " ", t)
end sub
ZSC

# Text from child programs everywhere: a screenful of numbers, a line wider
# than the screen, a word below and right of it, the cursor left at row 3.
# Each command is typed once the shell reads keys again: typed while the
# program runs, the terminal itself would echo it.
litter() {
  tm send-keys -t main '\usr\bin\seq 1000 1040' Enter
  wait_for 1040
  wait_raw
  tm send-keys -t main "\\bin\\echo $(printf 'w%.0s' {1..95})" Enter
  wait_for www
  wait_raw
  tm send-keys -t main '\usr\bin\printf \033[28;85HBELOW-RIGHT\033[3;1H' Enter
  wait_for BELOW-RIGHT
  wait_raw
}

start_shell 100 30
tm send-keys -t main "clear; stty -g > before.txt; '$zarn'; stty -g > after.txt; echo ZARN-ENDED" Enter
wait_for 'or EXIT.'

# ---- After child programs ---------------------------------------------------
litter
tm send-keys -t main 'centre.zsc' Enter
want 30
want_row 5 "$(printf '%29s' '')centered"
expect_pane "cls, txgotoxy and print after child programs"
tm send-keys -t main q
litter
tm send-keys -t main 'CLS' Enter
want 30
want_row 2 '>'
expect_pane "CLS at the prompt after child programs"

# ---- 80 x 24: output scrolled, the line being typed is in view ---------------
resize 80 24
tm send-keys -t main 'scroll.zsc' Enter
wait_for 'name?'
tm send-keys -t main 'Ann'
want 24
for ((i = 18; i <= 40; i++)); do want_row $((i - 17)) "line $i"; done
want_row 24 'name? Ann'
expect_pane "80 x 24, getstr on the 25th row"
tm send-keys -t main Enter
wait_for 'hello Ann'
tm send-keys -t main 'GETENV'
want 24
for ((i = 21; i <= 40; i++)); do want_row $((i - 20)) "line $i"; done
want_row 21 'name? Ann'
want_row 22 'hello Ann'
want_row 24 '>GETENV'
expect_pane "80 x 24, the prompt on the 25th row"
tm send-keys -t main -N 6 BSpace

# ---- 60 x 20: fewer rows and fewer columns -----------------------------------
resize 60 20
tm send-keys -t main 'scroll.zsc' Enter
wait_for 'name?'
typed=$(printf 'abcdefghij%.0s' {1..7})
tm send-keys -t main "$typed"
want 20
# The cursor is at column 77 of row 25: the view starts at column 18, row 6.
want_row 20 "${typed:11}"
expect_pane "60 x 20, a long line typed"
tm send-keys -t main Enter
wait_for 'ello abc'
want 20
for ((i = 25; i <= 40; i++)); do want_row $((i - 24)) "line $i"; done
want_row 17 "name? ${typed:0:54}"
want_row 18 "hello ${typed:0:54}"
want_row 20 '>'
expect_pane "60 x 20, back at the left edge"

# ---- A resize while a key is awaited ----------------------------------------
resize 80 25
want 25
for ((i = 20; i <= 40; i++)); do want_row $((i - 19)) "line $i"; done
want_row 22 "name? $typed"
want_row 23 "hello $typed"
want_row 25 '>'
expect_pane "grown to 80 x 25 at the prompt"
tm send-keys -t main 'wide.zsc' Enter
wait_for 'key?'
# Row 10 has "key?" at column 60, and the cursor after it.
key_row="$(wide_line 10)"
key_row="${key_row:0:59}key?${key_row:63}"
resize 60 20
want 20
for ((i = 1; i <= 20; i++)); do
  line=$(wide_line "$i")
  [ "$i" = 10 ] && line=$key_row
  want_row "$i" "${line:4:60}"
done
expect_pane "shrunk to 60 x 20 in getkey"
resize 80 25
want 25
for ((i = 1; i <= 24; i++)); do want_row "$i" "$(wide_line "$i")"; done
want_row 10 "$key_row"
expect_pane "grown to 80 x 25 in getkey"
tm send-keys -t main q
wait_for 'text?'
tm send-keys -t main abc
resize 60 20
want 20
for ((i = 6; i <= 24; i++)); do
  line=$(wide_line "$i")
  [ "$i" = 10 ] && line=$key_row
  want_row $((i - 5)) "${line:0:60}"
done
want_row 20 'text? abc'
expect_pane "shrunk to 60 x 20 in getstr"
resize 80 25
tm send-keys -t main Enter
wait_for 'got 113 abc'
tm send-keys -t main CLS Enter
tm send-keys -t main "$(printf 'x%.0s' {1..70})"
want 25
want_row 2 ">$(printf 'x%.0s' {1..70})"
expect_pane "a long command line at 80 x 25"
resize 60 20
want 20
want_row 2 "$(printf 'x%.0s' {1..59})"
expect_pane "shrunk to 60 x 20 at the prompt"
resize 80 25
want 25
want_row 2 ">$(printf 'x%.0s' {1..70})"
expect_pane "grown back to 80 x 25 at the prompt"
tm send-keys -t main -N 70 BSpace

# ---- A resize while a script sleeps -----------------------------------------
cat > nap.zsc <<'ZSC'
sub main()
  cls()
  txgotoxy(70, 3)
  print("napping")
  sleep(8)
end sub
ZSC
tm send-keys -t main 'nap.zsc' Enter
wait_for napping
resize 60 20
want 20
want_row 3 "$(printf '%52s' '')napping"
# Only while the sleep lasts: once it ends, the prompt below moves the view,
# so a redraw that waited for the end never shows this.
expect_pane "shrunk to 60 x 20 in sleep"
wait_for '>'

# ---- Leaving ----------------------------------------------------------------
tm send-keys -t main 'EXIT' Enter
wait_for 'ZARN-ENDED'
diff before.txt after.txt >/dev/null || fail "stty -g changed: $(cat before.txt) / $(cat after.txt)"
[ "$(tm display -p -t main '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden after EXIT"
exit $status
