#!/usr/bin/env bash
# growing_file.sh ZARN [ZSCRAMBLE]
# A script follows a file that another program appends to: readl at the end
# gives the empty text, and once the file has grown the next readl gives the
# new line. The script waits for a line of input (getstr) while the test
# appends, so nothing depends on timing.
set -u
zarn=$(realpath "$1")
work=$(realpath "$(mktemp -d)")
trap 'exec 3>&-; rm -rf "$work"' EXIT
cd "$work" || exit 1
unset ZARN_DRIVES

printf 'first\r\n' > log.txt
cat > follow.zsc <<'ZSC'
sub main()
  h = open("log.txt", "in")
  printl("[", left(readl(h), 5), "] then [", readl(h), "]")
  mkdir("atend")
  getstr()
  l = readl(h)
  printl("[", left(l, len(l) - 1), "] then [", readl(h), "]")
  close(h)
end sub
ZSC

mkfifo input
"$zarn" < input > out.txt 2>&1 &
pid=$!
exec 3> input
printf 'follow.zsc\n' >&3
for ((i = 0; i < 600; i++)); do
  [ -d atend ] && break
  sleep 0.05
done
printf 'second\r\n' >> log.txt
printf '\nEXIT\n' >&3
exec 3>&-
wait "$pid"

expected='[first] then []
[second] then []'
actual=$(tail -n +5 out.txt | head -n 2)
if [ "$actual" != "$expected" ]; then
  echo "output differs (< expected, > actual):"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
  cat -A out.txt
  exit 1
fi
exit 0
