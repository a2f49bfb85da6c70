#!/usr/bin/env bash
# streams.sh ZSC ZARN
# zsc in pipelines: the output is the script's text alone, keys come from
# standard input and are not echoed; a #! script runs by its own name.
source "$(dirname "$0")/lib.sh"
zsc_begin "$1" "$2"

# A filter: each line of its input, upper-cased, with its length; the end
# of the input is the key 0.
cat > shout.zsc <<'ZSC'
sub main()
  line = ""
  lines = 0
  k = getkey()
  while k <> 0
    if k = 13
      printl(len(line), " ", ucase(line))
      line = ""
      lines = lines + 1
    else
      line = line # chr(k)
    end if
    k = getkey()
  wend
  if line <> ""
    printl(len(line), " ", ucase(line))
    lines = lines + 1
  end if
  return lines
end sub
ZSC
printf 'pear\nfig\r\n\napple tree\nkiwi' > fruit.txt
"$zsc" shout.zsc < fruit.txt | sort > sorted.txt
status=${PIPESTATUS[0]}
printf '0 \n10 APPLE TREE\n3 FIG\n4 KIWI\n4 PEAR\n' > want.txt
cmp -s want.txt sorted.txt || {
  echo "FAIL the pipeline's output:"; diff want.txt sorted.txt; failures=$((failures + 1)); }
[ "$status" = 5 ] || { echo "FAIL the filter's status: $status"; failures=$((failures + 1)); }

# The manual's fast filter: standard input opened as a file (its name is
# arg(1)) and read by lines with readl. A pipe gives its lines in order and
# cannot seek; a redirected file is opened afresh and read from its first
# byte, whatever was read from standard input before.
cat > lines.zsc <<'ZSC'
sub main()
  h = open(arg(1), "in")
  n = 0
  line = readl(h)
  while line <> ""
    n = n + 1
    print(n, ":", line)
    line = readl(h)
  wend
  printl("seek ", seek(h, 0))
end sub
ZSC
printf 'one\r\ntwo\n\nthree\n' > lines.txt
lines=$'1:one\n2:two\n3:\n4:three\n'
input=$(cat lines.txt; printf x)
input=${input%x}
run "$zsc" lines.zsc '\dev\stdin'
check "readl from a pipe" 0 "${lines}seek 78"$'\n' ""
ZARN_DRIVES="C=$work;D=/dev" run "$zsc" lines.zsc 'D:\stdin'
check "readl from a pipe through a drive mapped to /dev" 0 "${lines}seek 78"$'\n' ""
input=
{ read -r first_line; "$zsc" lines.zsc '\dev\stdin' > .out 2> .err; } < lines.txt
status=$?
out=$(cat .out; printf x)
out=${out%x}
err=$(cat .err)
check "readl from a redirected file" 0 "${lines}seek 0"$'\n' ""

# getstr reading a pipe: the prompt is output, the line read is not echoed
# and no line end follows it, with the text screen on and off.
cat > ask.zsc <<'ZSC'
sub main()
  name = getstr("Name? ")
  printl("[", name, "]")
  txterm()
  age = getstr("Age? ")
  printl("[", age, "]")
end sub
ZSC
input=$'Ann\n42\n' run "$zsc" ask.zsc
check "getstr from a pipe" 0 $'Name? [Ann]\nAge? [42]\n' ""
# zarn echoes what it reads, as its prompt does.
printf 'ask.zsc\n' > line.txt
printf 'Ann\n42\n' >> line.txt
"$zarn" < line.txt | tail -n +4 > zarn.txt  # after the banner and a blank line
printf '>ask.zsc\nName? Ann[Ann]\nAge? 42\n[42]\n\n>' > want.txt
cmp -s want.txt zarn.txt || {
  echo "FAIL zarn's echo:"; diff <(cat -A want.txt) <(cat -A zarn.txt); failures=$((failures + 1)); }

# A #! script made executable runs by its path, with its arguments; the
# first line counts in the line numbers of reports.
zscdir=$(dirname "$zsc")
cat > greet <<'ZSC'
#!/usr/bin/env zsc
sub main()
  printl("Hello, ", arg(1), " and ", arg(2), " (", arg(0), ")")
  return argc()
end sub
ZSC
cat > oops.zsc <<'ZSC'
#!/usr/bin/env zsc
sub main()
  printl(1 / 0)
end sub
ZSC
chmod +x greet oops.zsc
PATH="$zscdir:$PATH" run ./greet Bob "the Smiths"
check "#! script by its path" 2 "Hello, Bob and the Smiths (<DIR>\\greet)"$'\n' ""
PATH="$zscdir:$PATH" run "$work/oops.zsc"
check "#! line counts in reports" 1 "" "Error running script '<DIR>\\oops.zsc' (line 3) : Divide by zero."$'\n'
# Only zsc's own script is read that way: zarn and exec read the line as it is.
printf 'sub main()\n  return exec("oops.zsc")\nend sub\n' > caller.zsc
run "$zsc" caller.zsc
check "exec reads #! as it is" 1 "" "Error running script '<DIR>\\oops.zsc' (line 1) : Unexpected '!'."$'\n'
input=$'oops.zsc\n' run "$zarn"
[[ $out == *"Error running script '$dos\\oops.zsc' (line 1) : Unexpected '!'."* ]] || {
  echo "FAIL zarn reads #! as it is: $out"; failures=$((failures + 1)); }

zsc_end
