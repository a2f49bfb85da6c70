#!/usr/bin/env bash
# shell_programs.sh ZARN [ZSCRAMBLE]
# External programs: small host scripts in the work folder, run from the
# prompt and through exec. Their exit status (or the signal that ended them)
# becomes the command's value; the arguments reach them as the words of the
# command tail; they see the shell's environment block as SETENV left it;
# and the ways a program fails to start give the error values shown in the
# execution message. The splitting of command lines shows in what a child
# receives.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"

# program NAME BODY : an executable shell script in the work folder.
program() {
  printf '#!/bin/sh\n%s\n' "$2" > "$1"
  chmod +x "$1"
}

# words prints its argument count and each argument in brackets.
program words 'printf "%s" "$#"; for a in "$@"; do printf " [%s]" "$a"; done; echo'
program three 'echo "three runs"; exit 3'
program quiet 'exit 0'
program code255 'exit 255'
program intr 'kill -INT $$; sleep 5'
program term 'kill -TERM $$; sleep 5'
program showenv 'echo "FOO=[${FOO-unset}] GONE=[${GONE-unset}] lower=[${lower-unset}] LOWER=[${LOWER-unset}]"'

# Return codes: the exit status, 256 for an end by SIGINT, 512 plus the
# signal number for another signal. Output of child and shell stays in order.
cat > codes.zsc <<'ZSC'
sub main()
  printl("three gives ", exec("three"))
  printl("quiet gives ", exec("quiet"))
  printl("code255 gives ", exec("code255"))
  printl("intr gives ", exec("intr"))
  printl("term gives ", exec("term"))
  print("before, ")
  x = exec("words a b")
  printl("after ", x)
end sub
ZSC
session 'three' 'codes.zsc' 'EXIT'
expect "return codes" <<'OUT'

>three
three runs

>codes.zsc
three runs
three gives 3
quiet gives 0
code255 gives 255
intr gives 256
term gives 527
before, 2 [a] [b]
after 0

>EXIT
OUT

# Each argument goes into the tail after one blank, without its quotes, so
# a quoted argument with a blank reaches the child as two words. Argument 0
# of the child is its host path.
program path0 'echo "$0"'
session 'words a "b c" d' 'words' 'path0' 'EXIT'
expect "arguments become words" <<OUT

>words a "b c" d
4 [a] [b] [c] [d]

>words
0

>path0
$work/path0

>EXIT
OUT

# The child's environment is the shell's block: SETENV and setenv changes
# are seen, a deleted name is gone, and an entry stored in lower case by the
# parent is passed on as it is.
zarn_env=(PATH=/bin GONE=1 lower=x)
cat > envchild.zsc <<'ZSC'
sub main()
  setenv("foo", "from script")
  exec("showenv")
end sub
ZSC
session 'showenv' 'SETENV FOO bar' 'SETENV GONE ""' 'showenv' 'SETENV lower y' 'showenv' 'envchild.zsc' 'EXIT'
expect "child environment" <<'OUT'

>showenv
FOO=[unset] GONE=[1] lower=[x] LOWER=[unset]

>SETENV FOO bar
bar

>SETENV GONE ""


>showenv
FOO=[bar] GONE=[unset] lower=[x] LOWER=[unset]

>SETENV lower y
y

>showenv
FOO=[bar] GONE=[unset] lower=[x] LOWER=[y]

>envchild.zsc
FOO=[from script] GONE=[unset] lower=[x] LOWER=[y]

>EXIT
OUT
zarn_env=()

# A name without a dot is tried as NAME.COM, NAME.EXE, then NAME, matching
# host names without regard to case; a name with a dot is used as it is.
mkdir sub
for f in pick.com pick.exe pick sub/PICK.EXE tool.v2.com; do
  program "$f" 'echo "ran ${0##*/}"'
done
cat > pick.zsc <<'ZSC'
sub main()
  printl(exec("PICK"))
  printl(exec("pick.exe"))
  rmfile("pick.com")
  printl(exec("pick"))
  rmfile("pick.exe")
  printl(exec("Pick"))
  printl(exec("sub\pick"))
  printl(exec("tool.v2"))
  printl(exec("TOOL.V2.COM"))
end sub
ZSC
session 'pick.zsc' 'EXIT'
expect "COM before EXE before the bare name" <<'OUT'

>pick.zsc
ran pick.com
0
ran pick.exe
0
ran pick.exe
0
ran pick
0
ran PICK.EXE
0
Unable to execute "tool.v2" (error 0002).
-1
ran tool.v2.com
0

>EXIT
OUT

# Programs that cannot start: missing (2), not executable or a folder (5,
# also a folder reached as NAME without an extension, found without regard
# to case), not a program the host can load (11), a command tail over 127 characters
# (20, shown as 0014). A tail of exactly 127 characters, its blanks
# counted, is fine.
printf '#!/bin/sh\necho should not run\n' > noexec
mkdir folder.d data
printf 'no interpreter line, just text\n' > junk.bin
chmod +x junk.bin
cat > fail.zsc <<'ZSC'
sub main()
  w = "x"
  for k = 1 to 7
    w = w # w
  next
  printl("noexec ", exec("noexec"))
  printl("folder.d ", exec("folder.d"))
  printl("junk.bin ", exec("junk.bin"))
  printl("126 ", exec("count " # left(w, 126)))
  printl("127 ", exec("count " # left(w, 127)))
  printl("two words, 127 in all ", exec("count " # left(w, 60) # " " # left(w, 65)))
  printl("two words, 128 in all ", exec("count " # left(w, 60) # " " # left(w, 66)))
end sub
ZSC
program count 'echo "$# words, the first ${#1} long"'
session 'FOO' 'foo.exe arg' 'sub\nothing' 'DATA' 'fail.zsc' 'EXIT'
expect "programs that cannot start" <<'OUT'

>FOO
Unable to execute "FOO" (error 0002).

>foo.exe arg
Unable to execute "foo.exe" (error 0002).

>sub\nothing
Unable to execute "sub\nothing" (error 0002).

>DATA
Unable to execute "DATA" (error 0005).

>fail.zsc
Unable to execute "noexec" (error 0005).
noexec -1
Unable to execute "folder.d" (error 0005).
folder.d -1
Unable to execute "junk.bin" (error 000B).
junk.bin -1
1 words, the first 126 long
126 0
Unable to execute "count" (error 0014).
127 -1
2 words, the first 60 long
two words, 127 in all 0
Unable to execute "count" (error 0014).
two words, 128 in all -1

>EXIT
OUT
# Command-line splitting, seen in the words a child receives: blanks and
# tabs separate, quotes group (the tail then splits the group again), a
# doubled quote inside a word is a quote, '=' and '/' separate, and a sign
# at the start of an argument takes one character.
cases=(
  'a  b   c|3 [a] [b] [c]'
  $'a\tb|2 [a] [b]'
  '"a b" c|3 [a] [b] [c]'
  '"a""b"|1 [a"b]'
  'a""b|1 [a"b]'
  'a""|1 [a]'
  '"" x|1 [x]'
  'a"b c"d|2 [ab] [cd]'
  '"abc def|2 [abc] [def]'
  'x=y|2 [x] [y]'
  'a = b|2 [a] [b]'
  'a=b=c|3 [a] [b] [c]'
  '==a|1 [=a]'
  '=a|1 [a]'
  'key="v 1"|3 [key] [v] [1]'
  '-xyz|3 [-x] [-y] [-z]'
  '-xy z|3 [-x] [-y] [z]'
  '-ab=c|3 [-a] [-b] [c]'
  '--x|1 [-x]'
  '+/x|1 [/x]'
  '-"a b"|2 [-a] [b]'
  'a-b x+y-z|2 [a-b] [x+y-z]'
  'a/b|2 [a] [/b]'
  '/abc/def|2 [/abc] [/def]'
  'a -|1 [a]'
  '-|0'
  '+|0'
)
lines=()
expected=
for c in "${cases[@]}"; do
  lines+=("words ${c%%|*}")
  expected+=$'\n>'"words ${c%%|*}"$'\n'"${c#*|}"$'\n'
done
session "${lines[@]}" 'EXIT'
expect "command-line splitting" <<<"$expected"$'\n>EXIT'

# At most 50 arguments: of 60 words after the program's name 49 arrive. One
# argument keeps at most 511 characters.
cat > limits.zsc <<'ZSC'
sub main()
  line = "count"
  for k = 1 to 60
    line = line # " a"
  next
  exec(line)
  w = "y"
  for k = 1 to 10
    w = w # w
  next
  exec("argslen.zsc " # left(w, 600) # " z")
end sub
ZSC
cat > argslen.zsc <<'ZSC'
sub main()
  printl("argc ", argc(), ", arg 1 has ", len(arg(1)), ", arg 2 is ", arg(2))
end sub
ZSC
session 'limits.zsc' 'EXIT'
expect "argument limits" <<'OUT'

>limits.zsc
49 words, the first 1 long
argc 2, arg 1 has 511, arg 2 is z

>EXIT
OUT

session_end
