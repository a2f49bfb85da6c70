#!/usr/bin/env bash
# typed_text.sh ZARN
# Typed text on a UTF-8 terminal (zarn in a detached 80 x 25 tmux pane under
# a plain bash, LANG=C.UTF-8), where the screen shows the PC character set:
# each character typed is the one key whose glyph it is there (é is 130 and
# shows as é), and a character without a glyph there (€) gives no key.
# Bytes that are no UTF-8 give no key and leave the key after them alone:
# a lone lead byte before a plain key, a character cut short, and a lone
# lead byte while getkey waits with a time-out, which still runs out. Every
# check compares the whole pane.
name=typed-text
source "$(dirname "$0")/tmux_lib.bash"

cat > codes.zsc <<'ZSC'
sub main()
  t = getenv(arg(1))
  print(arg(1), ":")
  for i = 1 to len(t)
    print(" ", (asc(mid(t, i, 1)) + 256) % 256)  ; asc gives bytes from 128 on as negative
  next
  printl("")
end sub
ZSC
cat > waitkey.zsc <<'ZSC'
sub main()
  printl(" key ", getkey("within 1 s:", 1))
  printl(" key ", getkey("next:"))
end sub
ZSC
# type TEXT: TEXT typed as it is (UTF-8), then Enter.
type_line() {
  tm send-keys -t main -l "$1"
  tm send-keys -t main Enter
}

start_shell 80 25 LANG=C.UTF-8 LC_ALL=C.UTF-8
tm send-keys -t main "'$zarn'; echo ZARN-ENDED" Enter
wait_for 'or EXIT.'
banner=('ZARN Command Interpreter, Version 1.17' 'Type a command, a script name (NAME.ZSC) or EXIT.' '')

# é and ü are keys, € is none.
tm send-keys -t main -l 'SETENV T aé€ü'
want 25
want_row 1 "${banner[0]}"
want_row 2 "${banner[1]}"
want_row 4 '>SETENV T aéü'
expect_pane "é, € and ü typed at the prompt"
tm send-keys -t main Enter
type_line 'codes.zsc T'
want_row 5 'aéü'
want_row 7 '>codes.zsc T'
want_row 8 'T: 97 130 129'
want_row 10 '>'
expect_pane "the codes of what was typed"

# A lone lead byte, then a plain key; two bytes of three, then a plain key.
tm send-keys -t main -l 'SETENV U x'
tm send-keys -t main -H c3
tm send-keys -t main -l 'y'
tm send-keys -t main -H e2 96
tm send-keys -t main -l 'z'
tm send-keys -t main Enter
type_line 'codes.zsc U'
want_row 10 '>SETENV U xyz'
want_row 11 'xyz'
want_row 13 '>codes.zsc U'
want_row 14 'U: 120 121 122'
want_row 16 '>'
expect_pane "bytes that are no UTF-8"

# A lone lead byte typed ahead of getkey with a time-out: the time-out
# runs out (0), and the next key is the one typed after it.
tm send-keys -t main -l 'waitkey.zsc'
tm send-keys -t main Enter
tm send-keys -t main -H c3
wait_for 'next:'
tm send-keys -t main -l 'q'
want_row 16 '>waitkey.zsc'
want_row 17 'within 1 s: key 0'
want_row 18 'next: key 113'
want_row 20 '>'
expect_pane "a lone lead byte while getkey waits with a time-out"

type_line 'EXIT'
wait_for 'ZARN-ENDED'
exit $status
