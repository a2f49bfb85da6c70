#!/usr/bin/env bash
# shell_scripts.sh ZARN [ZSCRAMBLE]
# Scripts started from the prompt and from other scripts with exec: the
# value exec gives for every kind of command, arg and argc, getenv and setenv,
# EXIT inside nested scripts, and errors of nested scripts, which are
# reported once, by the innermost script, and stop every script above it.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"

cat > seven.zsc <<'ZSC'
sub main()
  printl("  seven runs")
  return 7
end sub
ZSC
cat > noreturn.zsc <<'ZSC'
sub main()
  x = 1
end sub
ZSC
cat > big.zsc <<'ZSC'
sub main()
  return arg(1)
end sub
ZSC

# What exec gives, command by command: the script goes on after each.
cat > table.zsc <<'ZSC'
sub main()
  printl("CLS ", exec("CLS"))
  printl("GETENV ", exec("GETENV NOSUCH"))
  printl("SETENV ", exec("setenv Foo bar"), " then getenv ", getenv("FOO"))
  printl("empty ", exec(""), ", blank ", exec("   "))
  printl("missing ", exec("nothere a b"))
  printl("script ", exec("seven.zsc"))
  printl("no return ", exec("noreturn.zsc"))
  printl("returns 70000 ", exec("big.zsc 70000"), ", -70000 ", exec("big.zsc ^"-70000^""), ", 65536 ", exec("big.zsc 65536"), ", text 12 ", exec("big.zsc ^"12^""))
  x = 10 + exec("seven.zsc") * 2
  printl("mid-expression ", x)
end sub
ZSC
session 'table.zsc' 'EXIT'
expect "exec values" <<'OUT'

>table.zsc
CLS -1

GETENV -1
bar
SETENV -1 then getenv bar
empty -1, blank -1
Unable to execute "nothere" (error 0002).
missing -1
  seven runs
script 7
no return 0
returns 70000 4464, -70000 -4464, 65536 0, text 12 12
  seven runs
mid-expression 24

>EXIT
OUT

# arg and argc, for the script started as TEST.ZSC a b c and with other
# command lines; arg takes the low 16 bits of its argument.
cat > TEST.ZSC <<'ZSC'
sub main()
  printl("argc ", argc(), " [", arg(0), "] [", arg(1), "] [", arg(2), "] [", arg(3), "] [", arg(4), "] [", arg(-1), "] [", arg(65537), "]")
end sub
ZSC
cat > viaexec.zsc <<'ZSC'
sub main()
  exec("test.zsc from exec")
  printl("caller argc ", argc(), " [", arg(1), "]")
end sub
ZSC
session 'TEST.ZSC a b c' 'TEST.ZSC' 'test.zsc "x y" -kq=v' 'viaexec.zsc own' 'EXIT'
expect "arg and argc" <<'OUT'

>TEST.ZSC a b c
argc 3 [<DIR>\TEST.ZSC] [a] [b] [c] [] [] [a]

>TEST.ZSC
argc 0 [<DIR>\TEST.ZSC] [] [] [] [] [] []

>test.zsc "x y" -kq=v
argc 4 [<DIR>\test.zsc] [x y] [-k] [-q] [v] [] [x y]

>viaexec.zsc own
argc 2 [<DIR>\test.zsc] [from] [exec] [] [] [] [from]
caller argc 1 [own]

>EXIT
OUT

# getenv and setenv: names in any case, upper case when stored, 1 or 0 for
# whether setenv did it; an empty value removes and says whether there was
# anything to remove; a value that does not fit in the 32768 bytes is
# refused. The shell sees the changes afterwards.
cat > env.zsc <<'ZSC'
sub main()
  printl("set ", setenv("foo", "bar"), " get ", getenv("FOO"), " ", getenv("Foo"))
  printl("blanks ", setenv("SPACED", " a  b "), " [", getenv("spaced"), "]")
  printl("remove ", setenv("FOO", ""), " again ", setenv("foo", ""), " [", getenv("foo"), "]")
  printl("number ", setenv(12, 34), " ", getenv(12) + 1)
  printl("missing [", getenv("NOSUCH"), "]")
  big = "0123456789"
  for k = 1 to 11
    big = big # big
  next
  big = big # left(big, 9520)
  printl("big ", setenv("BIG", big), " ", len(getenv("BIG")))
  more = pad("", 2800)
  printl("too big ", setenv("MORE", more), " [", getenv("MORE"), "]")
  printl("shorter ", setenv("BIG", "small"), " then fits ", setenv("MORE", "x"))
end sub
ZSC
zarn_env=(PATH=/bin)
session 'env.zsc' 'GETENV' 'EXIT'
expect "getenv and setenv" <<'OUT'

>env.zsc
set 1 get bar bar
blanks 1 [ a  b ]
remove 1 again 0 []
number 1 35
missing []
big 1 30000
too big 0 []
shorter 1 then fits 1

>GETENV
PATH=/bin
SPACED= a  b 
12=34
BIG=small
MORE=x

>EXIT
OUT
zarn_env=()

# EXIT three scripts deep: the statement that ran it completes in every
# script, each stops at its next statement, and the shell ends after the
# line without reading more input.
for n in 1 2; do
  cat > "level$n.zsc" <<ZSC
sub main()
  printl("level$n gets ", exec("level$((n + 1)).zsc"))
  printl("level$n after exec")
end sub
ZSC
done
cat > level3.zsc <<'ZSC'
sub main()
  printl("level3 gets ", exec("Exit"))
  printl("level3 after exec")
end sub
ZSC
session 'level1.zsc' 'GETENV PATH' 'EXIT'
expect "EXIT in nested scripts" <<'OUT'

>level1.zsc
level3 gets -1
level2 gets -1
level1 gets -1
OUT

# An error three scripts deep: one report, by the innermost script; the
# scripts above it stop silently; the prompt goes on. A nested script that
# cannot be opened is such an error as well.
cat > bad.zsc <<'ZSC'
sub main()
  printl("bad runs")
  x = 1 / 0
  printl("bad after the error")
end sub
ZSC
cat > middle.zsc <<'ZSC'
sub main()
  printl("middle gets ", exec("bad.zsc"))
  printl("middle after exec")
end sub
ZSC
cat > top.zsc <<'ZSC'
sub main()
  printl("top gets ", exec("middle.zsc"))
  printl("top after exec")
end sub
ZSC
cat > opener.zsc <<'ZSC'
sub main()
  printl("opener gets ", exec("missing.zsc"))
end sub
ZSC
session 'top.zsc' 'opener.zsc' 'GETENV NOSUCH' 'EXIT'
expect "errors in nested scripts" <<'OUT'

>top.zsc
bad runs
Error running script '<DIR>\bad.zsc' (line 3) : Divide by zero.<CR>

>opener.zsc
Error running script '<DIR>\missing.zsc' : Unable to open script file.<CR>

>GETENV NOSUCH


>EXIT
OUT

# Scripts nest 1000 deep and more; when the stack runs short the next
# nested script is refused silently (exec gives -1) and every script above
# goes on.
cat > deep.zsc <<'ZSC'
sub main()
  n = getenv("DEPTH") + 1
  setenv("DEPTH", n)
  r = n
  if n < arg(1) then
    r = exec("deep.zsc " # arg(1))
    if r = -1 then
      printl("refused after more than 1000: ", n > 1000)
      r = n
    end if
  else
    printl("reached ", n)
  end if
  if n = 1 then
    printl("back at depth 1, deepest at least 1000: ", r > 999)
  end if
  return r
end sub
ZSC
session 'deep.zsc 1000' 'SETENV DEPTH ""' 'deep.zsc 1000000' 'EXIT'
expect "deeply nested scripts" <<'OUT'

>deep.zsc 1000
reached 1000
back at depth 1, deepest at least 1000: 1

>SETENV DEPTH ""


>deep.zsc 1000000
refused after more than 1000: 1
back at depth 1, deepest at least 1000: 1

>EXIT
OUT

# A script that deletes its own file cannot be reopened after exec: error 5
# without a line number.
cat > self.zsc <<'ZSC'
sub main()
  printl("removed ", rmfile("self.zsc"))
  exec("CLS")
  printl("not reached")
end sub
ZSC
session 'self.zsc' 'EXIT'
expect "script gone after exec" <<'OUT'

>self.zsc
removed 0
Error running script '<DIR>\self.zsc' : Unable to open script file.<CR>

>EXIT
OUT
session_end
