#!/usr/bin/env bash
# deep_folders.sh ZARN [ZSCRAMBLE]
# Folders whose DOS path is far longer than 1,023 characters work as any
# other: getcwd, findfirst and exec of a script there. A path longer than the
# host allows names no file, never one at the drive's root: C:\ holds decoy
# scripts of the same names, which must not run. Nor do they when zarn starts
# in a folder that was removed: names are then relative to the folder that
# was there, and find nothing.
set -u
source "$(dirname "$0")/lib.sh"
zarn=$(realpath "$1")
root=$(realpath "$(mktemp -d)")
trap 'rm -rf "$root"' EXIT
cd "$root" || exit 1

decoy() {
  printf 'sub main()\r\n  printl("DECOY %s at the root ran")\r\nend sub\r\n' "$1" > "$root/$1"
}
long=$(printf 'n%.0s' {1..40})
decoy inner.zsc
decoy "$long.zsc"

cat > deep.zsc <<ZSC
sub main()
  for i = 1 to 300
    mkdir("sub")
    chdir("sub")
  next
  d = getcwd()
  printl("cwd ", len(d), " characters, ", left(d, 7), "...", right(d, 8))
  h = open("inner.zsc", "in-out-trunc")
  writel(h, "sub main()")
  writel(h, "  printl(^"inner of the deep folder ran^")")
  writel(h, "end sub")
  close(h)
  exec("inner.zsc")
  f = findfirst("*.*")
  printl("findfirst ", f, " ", f.size, " then [", findnext(f), "]")
  printl("findfirst by full path ", findfirst(d # "\\in*"))
  ; Deeper, in folders of 200 characters, until the host refuses.
  name = ""
  for i = 1 to 200
    name = name # "d"
  next
  depth = 0
  while mkdir(name) = 0 and chdir(name) = 0
    depth = depth + 1
  wend
  d = getcwd()
  printl("refused at ", len(d) + 201 > 3800, ", cwd ", len(d) > 3000, ", file there ", findfirst("*.*"), ".")
  ; The host cannot reach a file here: not found, and no decoy.
  h = open("$long.zsc", "in")
  printl("open ", h, " ", h.errno)
  exec("$long.zsc")
  printl("not reached")
end sub
ZSC

expected="cwd 1202 characters, C:\\sub\\...\\sub\\sub
inner of the deep folder ran
findfirst inner.zsc 63 then []
findfirst by full path inner.zsc
refused at 1, cwd 1, file there .
open -1 6
Error running script 'C:\\sub\\...\\$long.zsc' : Unable to open script file."$'\r'"
"
# The deepest path is shortened in the report.
run_timeout=60 run_mixed=1 run deep.zsc "ZARN_DRIVES=C=$root"
command_output
printed=$(printf '%s' "$printed" | sed 's/C:\\sub\\[subd\\]*\\n/C:\\sub\\...\\n/'; printf x)
check_same deep "$expected" "${printed%x}"

mkdir "$root/gone"
printed=$(cd "$root/gone" && rmdir "$root/gone" &&
  printf 'inner.zsc\nGETENV NOTHING\n' | ZARN_DRIVES="C=$root" timeout 30 "$zarn" 2>&1 | tail -n +4)
check_same "a removed start folder" ">inner.zsc
Error running script 'C:\\gone\\inner.zsc' : Unable to open script file."$'\r'"

>GETENV NOTHING


>" "$printed"
session_end
