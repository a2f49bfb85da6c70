#!/usr/bin/env bash
# dostext.sh DOSTEXT: the DOS text form of UTF-8 texts (tools/dostext.cpp),
# byte for byte, and the texts it refuses.
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pass=0; fail=0

# converts NAME INPUT EXPECTED (both as printf formats)
converts() {
  printf "$2" > "$work/in"
  if ! "$tool" "$work/in" "$work/out" 2> "$work/err"; then
    echo "FAIL $1: refused: $(cat "$work/err")"; fail=$((fail + 1)); return
  fi
  printf "$3" > "$work/want"
  if cmp -s "$work/out" "$work/want"; then
    pass=$((pass + 1))
  else
    echo "FAIL $1: got $(od -An -tx1 "$work/out"), expected $(od -An -tx1 "$work/want")"; fail=$((fail + 1))
  fi
}

# refuses NAME INPUT MESSAGE: exit status 1, the message, no output file
refuses() {
  printf "$2" > "$work/in"
  rm -f "$work/out"
  "$tool" "$work/in" "$work/out" 2> "$work/err"
  local status=$?
  if [ $status -eq 1 ] && grep -q -F "$3" "$work/err" && [ ! -e "$work/out" ]; then
    pass=$((pass + 1))
  else
    echo "FAIL $1: status $status, [$(cat "$work/err")], output $([ -e "$work/out" ] && echo written || echo none)"
    fail=$((fail + 1))
  fi
}

converts "line ends become CR LF"        'one\ntwo\n\nlast'           'one\r\ntwo\r\n\r\nlast'
converts "CR LF stays CR LF"              'a\r\nb\r\n'                  'a\r\nb\r\n'
converts "tabs and ASCII stay"            '\tx = "~{}|"\n'              '\tx = "~{}|"\r\n'
converts "letters of the PC set"          'caf\xc3\xa9 \xc3\x9c \xc3\x9f\n' 'caf\x82 \x9a \xe1\r\n'
converts "box and block glyphs"           '\xe2\x94\x80\xe2\x95\x94\xe2\x96\x88\xe2\x96\x91' '\xc4\xc9\xdb\xb0'
converts "Greek and maths of the PC set"  '\xcf\x80 \xe2\x89\xa4 \xc2\xb2 \xc2\xb1' '\xe3 \xf3 \xfd \xf1'
converts "no glyph: plain replacements"   'a \xe2\x86\x92 b \xe2\x88\x92 c \xc3\x97 d \xe2\x80\x93 e\xe2\x80\xa6 1024\xc2\xb3 \xe2\x80\x9cq\xe2\x80\x9d' 'a -> b - c x d - e... 10243 "q"'
# The arrows are the glyphs of bytes 24 to 27 and the house that of 127: in
# a DOS text those are controls (26 ends the file), never written for them.
converts "an arrow of a control byte"     'x \xe2\x86\x90 y\n'          'x <- y\r\n'
refuses "the up arrow of byte 24"         '\xe2\x86\x91'                 'in:1: U+2191 has no PC glyph'
refuses "the house of byte 127"           '\xe2\x8c\x82'                 'in:1: U+2302 has no PC glyph'
refuses "a character with neither"        'ok\n\xf0\x9f\x98\x80\n' 'in:2: U+1F600 has no PC glyph'
refuses "a control character"             'a\x1ab\n'                    'in:1: U+001A has no PC glyph'
refuses "bytes that are no UTF-8"         'a\xe9b\n'                    'in:1: bytes that are no UTF-8'
refuses "a sequence cut short"            'ab\xe2\x94'                  'in:1: bytes that are no UTF-8'
refuses "an overlong form"                '\xc0\xaf\n'                  'in:1: bytes that are no UTF-8'
refuses "a surrogate"                     '\xed\xa0\x80\n'              'in:1: bytes that are no UTF-8'

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
