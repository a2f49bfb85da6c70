#!/usr/bin/env bash
# shell_startup.sh ZARN [ZSCRAMBLE]
# The start-up script: STARTUP.ZSC in the current directory runs as the
# command line "STARTUP.ZSC" before the first prompt; its name is found
# without regard to case; a folder of that name does not count; one that
# runs EXIT ends the shell before any prompt; what it changes in the
# process-wide state stays for the command lines after it.
set -u
source "$(dirname "$0")/lib.sh"
session_begin "$1"

# Found as startup.zsc, run with no arguments, under the name as the shell
# asked for it. Its error is reported and the prompt follows as usual; the
# environment, the random generator and the locale keep what it did.
cat > startup.zsc <<'ZSC'
sub main()
  printl("startup: ", arg(0), " argc ", argc())
  setenv("fromstartup", "yes")
  setlocale(1)
  printl("first rand ", rand())
  x = 1 / 0
  printl("not reached")
end sub
ZSC
cat > after.zsc <<'ZSC'
sub main()
  printl("second rand ", rand(), ", time length ", len(gettime()))
end sub
ZSC
session 'GETENV FROMSTARTUP' 'after.zsc' 'EXIT'
expect "startup.zsc runs first" <<'OUT'
startup: <DIR>\STARTUP.ZSC argc 0
first rand 346
Error running script '<DIR>\STARTUP.ZSC' (line 6) : Divide by zero.<CR>

>GETENV FROMSTARTUP
yes

>after.zsc
second rand 130, time length 8

>EXIT
OUT
rm startup.zsc

# A start-up script that runs EXIT: the statement that ran it completes, the
# script stops at its next statement, and the shell ends without a prompt
# and without reading its input.
cat > StartUp.Zsc <<'ZSC'
sub main()
  print("before ")
  printl("rest of the line ", exec("exit"), " runs")
  printl("not reached")
end sub
ZSC
session 'GETENV PATH' 'EXIT'
expect "start-up script with EXIT" <<'OUT'
before rest of the line -1 runs
OUT
rm StartUp.Zsc

# A folder named STARTUP.ZSC is not a start-up script.
mkdir STARTUP.ZSC
session 'EXIT'
expect "folder named STARTUP.ZSC" <<'OUT'

>EXIT
OUT
session_end
