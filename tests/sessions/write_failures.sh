#!/usr/bin/env bash
# write_failures.sh ZARN [ZSCRAMBLE]
# A writel gives 0 only when its line has gone to the OS. On a device that is
# always full, on a small filesystem and past the file size limit each failed
# writel gives its error number, the file keeps that error for every later
# writel, and the file holds exactly the lines that were reported written,
# each whole. A script that ends without close loses nothing either.
set -u
source "$(dirname "$0")/lib.sh"
zarn=$(realpath "$1")
work=$(realpath "$(mktemp -d)")
small=
cleanup() {
  [ -n "$small" ] && umount "$small" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
unset ZARN_DRIVES

# A device that takes nothing: a copy of /dev/full where this may make one
# (and open it: not on a filesystem mounted nodev), else /dev/full itself
# through a drive mapped to /dev.
if mknod full c 1 7 2>/dev/null && (: >> full) 2>/dev/null; then
  full=full
  drives=()
else
  full='d:\full'
  drives=("ZARN_DRIVES=C=$work;D=/dev")
fi
cat > full.zsc <<ZSC
sub main()
  h = open("$full")
  printl("text ", writel(h, "hello"))
  printl("empty ", writel(h))
  printl("number ", writel(h, 12))
  close(h)
  printl("closed")
end sub
ZSC
expect_printed full.zsc $'text 32\nempty 32\nnumber 32\nclosed\n' "${drives[@]}"

# Lines of 100 characters until the file stops taking them: how many went
# out, the first error, whether every later writel gave the same, and what
# the file holds after close.
cat > fill.zsc <<'ZSC'
sub main()
  h = open(arg(1), "in-out-trunc")
  written = 0
  err = 0
  same = 1
  pad = ""
  for i = 1 to 100
    pad = pad # "x"
  next
  for i = 1 to 1000
    r = writel(h, left("line " # i # " " # pad, 100))
    if r = 0 then
      if err <> 0 then
        same = 0
      end if
      written = written + 1
    elseif err = 0 then
      err = r
    elseif r <> err then
      same = 0
    end if
  next
  close(h)
  h = open(arg(1), "in")
  whole = 0
  l = readl(h)
  while l <> ""
    if len(l) = 101 and right(l, 1) = "^n" and left(l, 5 + len("" # (whole + 1))) = "line " # (whole + 1) then
      whole = whole + 1
    else
      printl("broken line after ", whole, ": [", l, "]")
    end if
    l = readl(h)
  wend
  length = lof(h)
  close(h)
  printl("some written ", written > 0, ", some failed ", written < 1000, ", error ", err, ", kept ", same)
  printl("file: whole lines ", whole = written, ", bytes ", length = written * 102)
end sub
ZSC

# A filesystem of 64 KiB, where the test may mount one.
mkdir small
if mount -t tmpfs -o size=64k zarn-small "$work/small" 2>/dev/null; then
  small=$work/small
  expect_printed 'fill.zsc d:\log.txt' $'some written 1, some failed 1, error 32, kept 1\nfile: whole lines 1, bytes 1\n' \
    "ZARN_DRIVES=C=$work;D=$small"
  umount "$small" && small=
else
  echo "note: no tmpfs could be mounted; the small filesystem case is left out"
fi

# Past the file size limit (16 KiB) with SIGXFSZ ignored, as
# the shell has it: the write fails with EFBIG, number 71.
(
  trap '' XFSZ
  ulimit -f 16
  expect_printed 'fill.zsc big.txt' $'some written 1, some failed 1, error 71, kept 1\nfile: whole lines 1, bytes 1\n'
  exit $((failures != 0))
) || failures=$((failures + 1))

# Lines written by a script that never closes its file are all there.
cat > noclose.zsc <<'ZSC'
sub main()
  h = open("open.txt", "in-out-trunc")
  for i = 1 to 3
    writel(h, "line " # i)
  next
end sub
ZSC
expect_printed noclose.zsc ''
if [ "$(cat open.txt)" != $'line 1\r\nline 2\r\nline 3\r' ]; then
  fail "noclose: open.txt holds:"
  cat -A open.txt
fi
session_end
