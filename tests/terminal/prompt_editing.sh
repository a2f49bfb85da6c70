#!/usr/bin/env bash
# prompt_editing.sh ZARN
# The prompt's keys on a real terminal, each step compared on the whole
# 80 x 25 pane: Up and Down walk the lines typed, a recalled line is edited
# and run, F3 brings back the rest of the line before, Esc clears the line,
# Tab completes file and folder names (the letter case of the names, "\"
# after a folder, quotes around a name with a blank, scripts first in the
# first word) and a second Tab lists them. getstr takes Tab, Esc and Up as
# it always did. The history file: kept in ZARN_HISTORY across two shells,
# in the home folder without it, none with ZARN_HISTORY empty, and a file
# that cannot be read or written passed over without a word.
name=prompt-editing
source "$(dirname "$0")/tmux_lib.bash"

mkdir "My Docs" sub folder home
touch alpha.txt alpine.txt "My Docs/x.txt" sub/inner.txt Readme.md
cat > hello.zsc <<'ZSC'
sub main()
  t = "hello"
  for i = 1 to argc()
    t = t # " " # arg(i)
  next
  printl(t)
end sub
ZSC
cat > ask.zsc <<'ZSC'
sub main()
  s = getstr("? ")
  t = "codes"
  for i = 1 to len(s)
    t = t # " " # asc(mid(s, i, 1))
  next
  printl("")
  printl(t)
end sub
ZSC

# screen WHAT ROW...: the pane must show these rows from the top, the rest
# empty.
screen() {
  local what=$1 i=1 r
  shift
  want 25
  for r in "$@"; do want_row $i "$r"; i=$((i + 1)); done
  expect_pane "$what"
}
keys() { tm send-keys -t main "$@"; }
text() { tm send-keys -t main -l "$1"; }
banner=("ZARN Command Interpreter, Version 1.17" "Type a command, a script name (NAME.ZSC) or EXIT." "")

start_shell 80 25 HOME="$work/home"
# zarn ARGS...: zarn in the pane, started by env with these arguments
# (NAME=VALUE, -u NAME); returns at its first prompt.
zarn() {
  keys "clear; env $* '$zarn'; echo ZARN-ENDED" Enter
  wait_for 'Type a command'
  wait_for '>'
}
# leave: EXIT, back at the pane's shell.
leave() {
  text 'exit'
  keys Enter
  wait_for 'ZARN-ENDED'
  keys clear Enter
  wait_for 'READY$'
}

zarn ZARN_HISTORY="$work/.history"
text 'SETENV A first'
keys Enter
text 'hello.zsc one'
keys Enter
screen "two lines run" "${banner[@]}" ">SETENV A first" "first" "" ">hello.zsc one" "hello one" "" ">"
keys Up Up
screen "Up twice: the older line" "${banner[@]}" ">SETENV A first" "first" "" ">hello.zsc one" "hello one" "" \
  ">SETENV A first"
keys Down
screen "Down: the newer line" "${banner[@]}" ">SETENV A first" "first" "" ">hello.zsc one" "hello one" "" \
  ">hello.zsc one"
keys Down
screen "Down past the newest: an empty line" "${banner[@]}" ">SETENV A first" "first" "" ">hello.zsc one" \
  "hello one" "" ">"
keys Up BSpace BSpace BSpace
text 'two'
keys Enter
screen "a recalled line edited and run" "${banner[@]}" ">SETENV A first" "first" "" ">hello.zsc one" \
  "hello one" "" ">hello.zsc two" "hello two" "" ">"
text 'hel'
keys F3
screen "F3: the rest of the line before" "${banner[@]}" ">SETENV A first" "first" "" ">hello.zsc one" \
  "hello one" "" ">hello.zsc two" "hello two" "" ">hello.zsc two"
keys Escape
screen "Esc clears the line" "${banner[@]}" ">SETENV A first" "first" "" ">hello.zsc one" "hello one" "" \
  ">hello.zsc two" "hello two" "" ">"
keys BSpace
text 'CLS'
keys Enter
wait_for '>'
text 'hello.zsc al'
keys Tab
screen "Tab: the common part" "" ">hello.zsc alp"
keys Tab
screen "a second Tab lists the names" "" ">hello.zsc alp" "alpha.txt   alpine.txt" "" ">hello.zsc alp"
text 'h'
keys Tab
screen "Tab: the one name" "" ">hello.zsc alp" "alpha.txt   alpine.txt" "" ">hello.zsc alpha.txt"
keys Enter
text 'hello.zsc my'
keys Tab
text 'x'
keys Tab
screen "a folder with a blank, quoted" "" ">hello.zsc alp" "alpha.txt   alpine.txt" "" ">hello.zsc alpha.txt" \
  "hello alpha.txt" "" '>hello.zsc "My Docs\x.txt"'
keys Enter
text 'hello.zsc su'
keys Tab Tab
text ' rea'
keys Tab
screen "a folder, then a name in its letter case" "" ">hello.zsc alp" "alpha.txt   alpine.txt" "" \
  ">hello.zsc alpha.txt" "hello alpha.txt" "" '>hello.zsc "My Docs\x.txt"' 'hello My Docs\x.txt' "" \
  '>hello.zsc sub\inner.txt Readme.md'
keys Escape
text 'h'
keys Tab
screen "the first word: the script first" "" ">hello.zsc alp" "alpha.txt   alpine.txt" "" \
  ">hello.zsc alpha.txt" "hello alpha.txt" "" '>hello.zsc "My Docs\x.txt"' 'hello My Docs\x.txt' "" \
  '>hello.zsc'
keys Escape
text 'CLS'
keys Enter
wait_for '>'
# getstr as ever: Tab, Esc and Up are no editing keys there.
text 'ask.zsc'
keys Enter
wait_for '?'
wait_raw
text 'a'
keys Tab Escape
sleep 0.2
keys Up
text 'b'
keys Enter
wait_for 'codes'
[ "$(pane | grep codes)" = "codes 97 9 27 98" ] || fail "getstr: $(pane | grep codes)"
leave
expected_history=$(printf '%s\n' 'SETENV A first' 'hello.zsc one' 'hello.zsc two' 'CLS' 'hello.zsc alpha.txt' \
  'hello.zsc "My Docs\x.txt"' 'CLS' 'ask.zsc' 'exit')
[ "$(cat "$work/.history")" = "$expected_history" ] || fail "the history file: $(cat -A "$work/.history")"

# The second shell starts with the lines of the first.
zarn ZARN_HISTORY="$work/.history"
keys Up Up
screen "the history of the shell before" "${banner[@]}" ">ask.zsc"
keys Escape
leave

# Without ZARN_HISTORY the file is .zarn_history in the home folder.
zarn -u ZARN_HISTORY
text 'SETENV B home'
keys Enter
leave
[ "$(cat "$work/home/.zarn_history")" = "$(printf 'SETENV B home\nexit')" ] || fail "the home folder's file: $(cat -A "$work/home/.zarn_history")"
zarn -u ZARN_HISTORY
keys Up Up
screen "the home folder's history" "${banner[@]}" ">SETENV B home"
keys Escape
leave

# ZARN_HISTORY empty: no file is read or written.
zarn ZARN_HISTORY=
keys Up
screen "no history read" "${banner[@]}" ">"
text 'SETENV C none'
keys Enter
leave
[ "$(cat "$work/home/.zarn_history")" = "$(printf 'SETENV B home\nexit')" ] || fail "ZARN_HISTORY= wrote a file"

# A history file that is a folder can be neither read nor written: not a word.
zarn ZARN_HISTORY="$work/folder"
keys Up
screen "an unreadable history" "${banner[@]}" ">"
text 'SETENV D x'
keys Enter
screen "the shell goes on" "${banner[@]}" ">SETENV D x" "x" "" ">"
leave
[ -d "$work/folder" ] && [ -z "$(ls -A "$work/folder")" ] || fail "the folder was written into"
exit $status
