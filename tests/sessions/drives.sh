#!/usr/bin/env bash
# drives.sh ZARN [ZSCRAMBLE]
# Drives mapped through ZARN_DRIVES: C: and D: are two host folders, the shell
# starts in C:\work. Each drive keeps its own current directory; chdir on D:
# leaves C: current; setdrive, isdrive and getdrive move between them; relative
# paths follow the current drive.
set -u
source "$(dirname "$0")/lib.sh"
zarn=$(realpath "$1")
root=$(realpath "$(mktemp -d)")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/c/work" "$root/d/sub" "$root/d/Other"
cd "$root/c/work"

cat > drives.zsc <<'ZSC'
sub main()
  printl("start ", getdrive(), " ", getcwd(), " ", getcwd("d:"), " [", getcwd("e:"), "]")
  printl("chdir d:sub ", chdir("d:sub"), " ", getcwd("d:"), " ", getdrive(), " ", getcwd())
  printl("chdir D:\OTHER ", chdir("D:\OTHER"), " ", getcwd("D:"))
  printl("chdir d:.. ", chdir("d:.."), " ", getcwd("d:"))
  printl("chdir e:\ ", chdir("e:\"))
  chdir("d:\sub")
  printl("isdrive ", isdrive("d"), isdrive("e"), isdrive("a"), " ", getdrive())
  printl("setdrive d ", setdrive("d"), " ", getdrive(), " ", getcwd(), " ", getcwd("c:"))
  printl("setdrive e ", setdrive("e"), " ", getdrive())
  printl("setdrive 1 ", setdrive("1"), " ", getdrive())
  printl("isdrive c ", isdrive("c"), " ", getdrive())
  h = open("x.txt")
  writel(h, "on d")
  close(h)
  f = findfirst("*.*")
  printl("relative on d ", f, " ", f.size)
  printl("rmdir d's current ", rmdir("d:\sub"), " c's current ", rmdir("c:\work"))
  printl("setdrive c ", setdrive("c"), " ", getcwd(), " ", findfirst("d:*.*"))
  chdir("d:\")
  printl("root ", getcwd("d:"))
end sub
ZSC

expected="start C: C:\\work D:\\ []
chdir d:sub 0 D:\\sub C: C:\\work
chdir D:\\OTHER 0 D:\\Other
chdir d:.. 0 D:\\
chdir e:\\ 17
isdrive 101 C:
setdrive d 1 D: D:\\sub C:\\work
setdrive e 0 D:
setdrive 1 0 D:
isdrive c 1 D:
relative on d x.txt 6
rmdir d's current 75 c's current 75
setdrive c 1 C:\\work x.txt
root D:\\
"
expect_printed drives.zsc "$expected" "ZARN_DRIVES=C=$root/c;D=$root/d"
# The relative name went to D:'s current directory, written in text mode.
if [ "$(od -An -c "$root/d/sub/x.txt" | tr -s ' ')" != " o n d \r \n" ]; then
  fail "D:\\sub\\x.txt holds:"; od -c "$root/d/sub/x.txt"
fi
session_end
