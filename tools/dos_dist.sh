#!/usr/bin/env bash
# dos_dist.sh BUILD: writes BUILD/ZARN.ZIP, ZARN.EXE as a package in the
# FreeDOS layout, from BUILD/ZARN.EXE and BUILD/dostext (tools/dostext.cpp):
#
#   APPINFO/ZARN.LSM        the package's description (title, version, ...)
#   BIN/ZARN.EXE            the program
#   DOC/ZARN/*.TXT          the manual (docs/*.md) as DOS text
#   DOC/ZARN/EXAMPLES/*     the example scripts and their sample data
#
# Every name is 8.3 and upper case; every text has CR LF line ends and the
# PC character set. The files carry the date of the last commit (or of
# SOURCE_DATE_EPOCH), so the same sources give the same ZIP.
set -euo pipefail
build=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
stage=$build/dist
rm -rf "$stage" "$build/ZARN.ZIP"
mkdir -p "$stage/APPINFO" "$stage/BIN" "$stage/DOC/ZARN/EXAMPLES"

# The 8.3 name of a file: NAME.EXT cut to 8 and 3 characters, upper case;
# the chapters whose names would lose their sense so are named here.
dos_name() {
  local file=$1 ext=${2:-}
  case $file in
    getting-started.md) printf 'GETSTART.TXT'; return ;;
    scrambling.md) printf 'SCRAMBLE.TXT'; return ;;
  esac
  local base=${file%.*} suffix=${file##*.}
  [ "$base" = "$file" ] && suffix=""
  [ -n "$ext" ] && suffix=$ext
  base=${base:0:8} suffix=${suffix:0:3}
  if [ -n "$suffix" ]; then printf '%s.%s' "${base^^}" "${suffix^^}"; else printf '%s' "${base^^}"; fi
}

# One name per file: two files that come out as one DOS name stop the build.
declare -A taken
claim() {
  if [ -n "${taken[$1]:-}" ]; then
    echo "dos_dist: $2 and ${taken[$1]} both become $1" >&2
    exit 1
  fi
  taken[$1]=$2
}

# The manual: links to other chapters name their DOS files.
links=()
for chapter in "$top"/docs/*.md; do
  file=$(basename "$chapter")
  links+=(-e "s|](${file//./\\.}|]($(dos_name "$file" TXT)|g")
done
links+=(-e 's|](\.\./examples/)|](EXAMPLES\\)|g')
for chapter in "$top"/docs/*.md; do
  file=$(basename "$chapter")
  name=$(dos_name "$file" TXT)
  claim "DOC/ZARN/$name" "docs/$file"
  sed "${links[@]}" "$chapter" > "$stage/chapter.md"
  "$build/dostext" "$stage/chapter.md" "$stage/DOC/ZARN/$name"
done
rm "$stage/chapter.md"

# The examples: scripts and sample data, as DOS text too.
for example in "$top"/examples/*; do
  [ -f "$example" ] || continue
  file=$(basename "$example")
  name=$(dos_name "$file")
  claim "EXAMPLES/$name" "examples/$file"
  "$build/dostext" "$example" "$stage/DOC/ZARN/EXAMPLES/$name"
done

cp "$build/ZARN.EXE" "$stage/BIN/ZARN.EXE"

# The description FreeDOS's package tools read. The version is the one the
# banner shows.
version=$(sed -n 's/.*ZARN Command Interpreter, Version \([0-9][0-9.]*\).*/\1/p' "$top/shell/PromptLoop.cpp")
[ -n "$version" ] || { echo "dos_dist: no version in shell/PromptLoop.cpp" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)
fi
day=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
{
  printf 'Begin3\n'
  printf 'Title:          ZARN\n'
  printf 'Version:        %s\n' "$version"
  printf 'Entered-date:   %s\n' "$day"
  printf 'Description:    A command shell and a small BASIC-like script language\n'
  printf 'Keywords:       shell, command interpreter, script, batch, text screen\n'
  printf 'Author:         The ZARN developers\n'
  printf 'Maintained-by:  The ZARN developers\n'
  printf 'Primary-site:   none published; built from the ZARN sources (make dos-dist)\n'
  printf 'Platforms:      DOS on an 80386 or later, with HIMEM.SYS or extended memory\n'
  printf 'Copying-policy: no licence stated by the ZARN developers\n'
  printf 'End\n'
} > "$stage/lsm.txt"
"$build/dostext" "$stage/lsm.txt" "$stage/APPINFO/ZARN.LSM"
rm "$stage/lsm.txt"

# Fixed times, each folder before its files, no host attributes: the same ZIP every time.
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$stage" && find APPINFO BIN DOC | LC_ALL=C sort | zip -q -X -@ "$build/ZARN.ZIP")
echo "$build/ZARN.ZIP: $(stat -c %s "$build/ZARN.ZIP") bytes"
