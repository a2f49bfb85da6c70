#!/usr/bin/env bash
# arguments.sh ZSC ZARN
# The script's argument vector is zsc's own, word for word; its name shows
# in DOS form; -c splits its line as the prompt does and runs shell commands,
# scripts and programs.
source "$(dirname "$0")/lib.sh"
zsc_begin "$1" "$2"

cat > args.zsc <<'ZSC'
sub main()
  printl("argc ", argc(), " ", arg(0))
  for i = 1 to argc()
    printl(i, "=[", arg(i), "]")
  next
end sub
ZSC

expected() {  # ARG...: what args.zsc prints for them
  printf 'argc %d %s\n' $# "$dos\\args.zsc"
  local i=1 a
  for a in "$@"; do
    printf '%d=[%s]\n' $i "$a"
    i=$((i + 1))
  done
}

vector() {  # NAME ARG...: args.zsc must see exactly ARG...
  local name=$1 want
  shift
  run "$zsc" args.zsc "$@"
  want=$(expected "$@"; printf x)
  check "$name" 0 "${want%x}" ""
}

long200=$(printf 'L%.0s' {1..200})
long600=$(printf 'M%.0s' {1..600})
sixty=()
for i in {1..60}; do sixty+=("w$i"); done

vector "none"
vector "blanks, signs, numbers" "a b" -xyz 12
vector "quotes stay" '"q"' "it's" '""' 'say "hi"'
vector "what the prompt would split" 'x=y' '/a/b' '--x' '+/x' 'a-b' '-' '+' '='
vector "empty and padded" '' '  padded  ' $'tab\there'
vector "200 characters" "$long200" after
vector "600 characters (past the prompt's 511)" "$long600"
vector "60 arguments (past the prompt's 50)" "${sixty[@]}"

# The limits, at and just past each: 32767 arguments after the script's
# name (arg(32767) is the last that arg can name) and 32766 characters an
# argument (the longest text a script holds).
printf 'sub main()\n  printl(argc(), " ", arg(argc()), " ", len(arg(1)))\nend sub\n' > last.zsc
run "$zsc" last.zsc $(seq 32767)
check "32767 arguments" 0 $'32767 32767 1\n' ""
run "$zsc" last.zsc $(seq 32768)
check "32768 arguments" 2 "" $'zsc: too many arguments (the most is 32767)\nTry \'zsc --help\'.\n'
longest=$(printf 'x%.0s' {1..32766})
run "$zsc" last.zsc "$longest" end
check "an argument of 32766 characters" 0 $'2 end 32766\n' ""
run "$zsc" last.zsc one "${longest}x"
check "an argument of 32767 characters" 2 "" $'zsc: argument 2 is longer than 32766 characters\nTry \'zsc --help\'.\n'

# The script's name is a host path, shown to the script in DOS form.
mkdir -p sub/deeper
cp args.zsc sub/deeper/Args.zsc
run "$zsc" "$work/sub/deeper/Args.zsc" one
check "an absolute path" 0 "argc 1 <DIR>\\sub\\deeper\\Args.zsc"$'\n1=[one]\n' ""
(cd sub && run "$zsc" ../sub/./deeper/Args.zsc; printf '%s' "$out" > "$work/.rel")
[ "$(cat .rel)" = "argc 0 $dos\\sub\\deeper\\Args.zsc" ] || {
  echo "FAIL a relative path: $(cat .rel)"; failures=$((failures + 1)); }

# With ZARN_DRIVES the drive that holds the file names it; a DOS path that
# is no host path is taken as typed.
mkdir -p c d/tools
cp args.zsc d/tools/a.zsc
(
  cd c
  export ZARN_DRIVES="C=$work/c;D=$work/d"
  run "$zsc" "$work/d/tools/a.zsc"
  printf '%s|' "$out" > "$work/.drives"
  run "$zsc" ../d/tools/a.zsc
  printf '%s|' "$out" >> "$work/.drives"
  run "$zsc" 'D:\TOOLS\A.ZSC'
  printf '%s|' "$out" >> "$work/.drives"
)
want=$'argc 0 D:\\tools\\a.zsc\n|argc 0 D:\\tools\\a.zsc\n|argc 0 D:\\TOOLS\\A.ZSC\n|'
[ "$(cat .drives)" = "$want" ] || {
  echo "FAIL ZARN_DRIVES names:"; diff <(printf '%s' "$want") .drives; failures=$((failures + 1)); }

# -c: one command line by the prompt's rules.
cat > tell <<'SH'
#!/bin/sh
echo "tell got $# arguments: $*"
exit 3
SH
cat > die <<'SH'
#!/bin/sh
kill -TERM $$
SH
chmod +x tell die
printf 'sub main()\n  printl("five")\n  return 5\nend sub\n' > five.zsc
printf 'sub main()\n  x = 1 +\nend sub\n' > bad.zsc

run "$zsc" -c 'args.zsc "a b" -xy key=value'
check "-c splits as the prompt" 0 "$(expected "a b" -x -y key value)"$'\n' ""
run "$zsc" -c 'five.zsc'
check "-c with a script" 5 $'five\n' ""
run "$zsc" -c 'bad.zsc'
check "-c with a failing script" 1 "" "Error running script '<DIR>\\bad.zsc' (line 2) : Expected 'expression'."$'\n'
run "$zsc" -c 'SETENV ZSC_TEST "two words"'
check "-c with a shell command" 0 $'two words\n' ""
ZSC_SEEN=here run "$zsc" -c 'getenv zsc_seen'
check "-c GETENV sees the host environment" 0 $'here\n' ""
run "$zsc" -c 'tell one  two'
check "-c with a program: its exit code" 3 $'tell got 2 arguments: one two\n' ""
run "$zsc" -c 'die'
check "-c with a program ended by a signal" 143 "" ""
run "$zsc" -c 'nosuch x'
check "-c with a missing program" 127 "" $'Unable to execute "nosuch" (error 0002).\n'
run "$zsc" -c 'exit'
check "-c EXIT" 0 "" ""
run "$zsc" -c '   '
check "-c with a blank line" 0 "" ""

zsc_end
