#!/usr/bin/env bash
# shell_commands.sh ZARN [ZSCRAMBLE]
# The prompt loop and the shell commands CLS, GETENV, SETENV and EXIT, typed
# at the prompt: usage lines, names stored in upper case, quoted values,
# deleting with an empty value, the environment's capacity, EXIT in any
# letter case, empty lines, line ends, the 127-character line, the end of
# the input, and what is not a command.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"

# The banner: a fixed first line and a second, non-empty one.
session 'EXIT'
if [ "$(banner_lines | head -n 1)" != "ZARN Command Interpreter, Version 1.17" ] ||
   [ -z "$(banner_lines | sed -n 2p)" ]; then
  echo "FAIL banner:"; banner_lines | cat -A
  failures=$((failures + 1))
fi
expect "EXIT right after the banner" <<'OUT'

>EXIT
OUT

# GETENV and SETENV over a known environment. The entry "lower" came from
# the host with lower-case letters: no name can reach it, and SETENV adds a
# second, upper-case entry. A changed entry keeps its place; a new one goes
# last. An unquoted value with a '/' is split there into more arguments.
zarn_env=(A=1 lower=x PATH=/bin)
session 'GETENV' 'getenv A' 'Getenv path' 'Getenv lower' 'GETENV NOSUCH' 'GETENV A B' \
  'SETENV NAME' 'SETENV a b c' 'SETENV' \
  'setenv foo bar' 'GETENV FOO' 'getenv Foo' 'SEtenv Foo "two  words"' 'setenv lower y' 'GETENV' \
  'SETENV foo ""' 'GETENV foo' 'SETENV foo ""' 'SETENV A "  padded  "' 'SETENV B=c' \
  'SETENV path /usr/bin' 'SETENV path "/usr/bin"' 'GETENV' 'EXIT'
expect "GETENV and SETENV" <<'OUT'

>GETENV
A=1
lower=x
PATH=/bin

>getenv A
1

>Getenv path
/bin

>Getenv lower


>GETENV NOSUCH


>GETENV A B
Usage: GETENV name

>SETENV NAME
Usage : SETENV name value

>SETENV a b c
Usage : SETENV name value

>SETENV
Usage : SETENV name value

>setenv foo bar
bar

>GETENV FOO
bar

>getenv Foo
bar

>SEtenv Foo "two  words"
two  words

>setenv lower y
y

>GETENV
A=1
lower=x
PATH=/bin
FOO=two  words
LOWER=y

>SETENV foo ""


>GETENV foo


>SETENV foo ""


>SETENV A "  padded  "
  padded  

>SETENV B=c
c

>SETENV path /usr/bin
Usage : SETENV name value

>SETENV path "/usr/bin"
/usr/bin

>GETENV
A=  padded  
lower=x
PATH=/usr/bin
LOWER=y
B=c

>EXIT
OUT

# The environment holds 32768 bytes: BIG (32755 characters) and Z=1234 fill
# it exactly, LATE=12 is one byte too many and is left out. A full area
# refuses a new name (SETENV prints an empty line) but takes a shorter value;
# Q=1 needs four bytes, which shrinking Z to Z=1 does not free, deleting Z
# does.
big=$(printf 'v%.0s' $(seq 32755))
zarn_env=("BIG=$big" LATE=12 Z=1234)
session 'GETENV LATE' 'GETENV Z' 'SETENV Q 1' 'GETENV Q' 'SETENV Z 12' 'SETENV Q 1' 'SETENV Z 1' 'SETENV Q 1' \
  'SETENV Z ""' 'SETENV Q 1' 'GETENV Q' 'EXIT'
expect "a full environment" <<'OUT'

>GETENV LATE


>GETENV Z
1234

>SETENV Q 1


>GETENV Q


>SETENV Z 12
12

>SETENV Q 1


>SETENV Z 1
1

>SETENV Q 1


>SETENV Z ""


>SETENV Q 1
1

>GETENV Q
1

>EXIT
OUT
zarn_env=()

# EXIT in any mix of letter case ends the shell at once, whatever follows
# it on the line: the next line is never read, and nothing follows the
# echoed EXIT.
for word in exit EXIT Exit eXiT 'exit with words'; do
  session "$word" 'GETENV PATH'
  expect "$word" <<OUT

>$word
OUT
done

# Empty lines only print the prompt again; a line of blanks runs as an empty
# command. At the end of the input the shell ends with status 0 even without
# EXIT and after a failed command, whatever its own arguments were.
zarn_args=(ignored -x "two words")
session '' '' 'SETENV K v' '   ' 'nosuchprogram'
expect "empty lines and the end of the input" <<'OUT'

>
>
>SETENV K v
v

>   

>nosuchprogram
Unable to execute "nosuchprogram" (error 0002).

>
<END>
OUT
zarn_args=()

# Line ends from a pipe: a line feed, a carriage return or the pair is one
# Enter. A line keeps 127 characters; what is typed after them until the
# Enter is dropped, neither echoed nor run as a line of its own.
cat > len.zsc <<'ZSC'
sub main()
  printl(len(getenv("L")), " ", right(getenv("L"), 3))
end sub
ZSC
long="SETENV L $(printf 'x%.0s' $(seq 115))abc"
zarn_env=(A=1)
session_raw $'GETENV A\r\nGETENV A\rGETENV A\n'"${long}def GETENV A"$'\nlen.zsc\nEXIT\n'
zarn_env=()
expect "line ends and the longest line" <<OUT

>GETENV A
1

>GETENV A
1

>GETENV A
1

>$long
${long#SETENV L }

>len.zsc
118 abc

>EXIT
OUT

# Only an exact command name is a shell command: CLS.ZSC is a script. A name
# that ends in .ZSC (in any case) and is longer than it is a script; .ZSC
# alone and TEST without its extension are programs, which do not exist.
cat > CLS.ZSC <<'ZSC'
sub main()
  printl("the script CLS.ZSC")
end sub
ZSC
cat > TEST.ZSC <<'ZSC'
sub main()
  printl("the script TEST.ZSC")
end sub
ZSC
session 'CLS.ZSC' 'cls.zsc' 'test.Zsc' '.ZSC' 'TEST' 'CLSX' 'EXIT'
expect "scripts and programs that look like commands" <<'OUT'

>CLS.ZSC
the script CLS.ZSC

>cls.zsc
the script CLS.ZSC

>test.Zsc
the script TEST.ZSC

>.ZSC
Unable to execute ".ZSC" (error 0002).

>TEST
Unable to execute "TEST" (error 0002).

>CLSX
Unable to execute "CLSX" (error 0002).

>EXIT
OUT

# CLS clears the screen and puts the cursor at the top-left corner; it
# prints nothing in stream mode and ignores its arguments.
cat > home.zsc <<'ZSC'
sub main()
  txgotoxy(10, 5)
  printl("x")
  txgotoxy(30, 7)
  r = exec("cls")
  x = txwherex()
  y = txwherey()
  txgotoxy(12, 9)
  r2 = exec("Cls extra words")
  printl(r, " at ", x, ",", y, "; ", r2, " at ", txwherex(), ",", txwherey())
end sub
ZSC
session 'cls' 'CLS now' 'home.zsc' 'EXIT'
expect "CLS" <<'OUT'

>cls

>CLS now

>home.zsc
x
-1 at 1,1; -1 at 1,1

>EXIT
OUT
session_end
