#!/usr/bin/env bash
# install_layout.sh ZARN [ZSCRAMBLE]
# Installs the build that holds ZARN into temporary prefixes, with
# `cmake --install` as `make install` does, and checks the layout: the three
# programs in bin, the man pages in share/man/man1, the manual in
# share/doc/zarn and the examples below it; DESTDIR goes in front of the
# prefix. Every link of the installed manual leads to a file that is
# installed, and to a heading of it when it names one. The installed shell
# then runs an installed example from a pipe and must print what the
# example's recorded session expects.
set -u
source "$(dirname "$0")/lib.sh"
zarn=$(realpath "$1")
build=$(dirname "$zarn")
source=$(realpath "$(dirname "$0")/../..")
cmake=$(sed -n 's/^CMAKE_COMMAND:INTERNAL=//p' "$build/CMakeCache.txt")
[ -n "$cmake" ] || cmake=cmake
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Every file the layout must hold below a prefix: the programs, the man
# pages, every chapter of docs/ and every file of examples/.
expected_files() {
  echo bin/zarn
  echo bin/zsc
  echo bin/zscramble
  echo share/man/man1/zarn.1
  echo share/man/man1/zsc.1
  echo share/man/man1/zscramble.1
  (cd "$source/docs" && find . -maxdepth 1 -name '*.md' -printf 'share/doc/zarn/%P\n')
  (cd "$source/examples" && find . -type f -printf 'share/doc/zarn/examples/%P\n')
}

# The text of a Markdown file outside its fenced code blocks.
prose() { awk '/^```/ { fenced = !fenced; next } !fenced' "$1"; }

# The anchors of a Markdown file's headings, as the renderers make them:
# lower case, spaces as hyphens, other punctuation dropped.
anchors() {
  prose "$1" | sed -n 's/^#\{1,6\} *//p' | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

check_links() {  # DOCS: the installed manual
  local docs=$1 page link target anchor
  while read -r page; do
    while read -r link; do
      case $link in *://* | mailto:*) continue ;; esac
      target=${link%%#*}
      anchor=
      [[ $link == *"#"* ]] && anchor=${link#*#}
      if [ -z "$target" ]; then
        target=$page
      else
        target=$(dirname "$page")/$target
      fi
      if [ ! -e "$target" ]; then
        fail "${page#"$docs"/} links to $link, which is not installed"
      elif [ -n "$anchor" ] && ! anchors "$target" | grep -qxF -- "$anchor"; then
        fail "${page#"$docs"/} links to $link: no such heading"
      fi
    done < <(prose "$page" | grep -o '\]([^) ]*)' | sed 's/^](//; s/)$//')
  done < <(find "$docs" -name '*.md')
}

check_layout() {  # ROOT: the prefix as it lies on disk
  local root=$1 f
  while read -r f; do
    [ -f "$root/$f" ] || fail "$f is missing below $root"
  done < <(expected_files)
  for f in bin/zarn bin/zsc bin/zscramble; do
    [ -x "$root/$f" ] || fail "$f is not executable"
  done
  [ -d "$root/share/doc/zarn/man" ] && fail "the man sources were installed with the manual"
  [ -f "$root/share/doc/zarn/README.md" ] || fail "the manual has no index"
  check_links "$root/share/doc/zarn"
}

if ! "$cmake" --install "$build" --prefix "$tmp/usr" > "$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"; echo "FAIL: cmake --install"; exit 1
fi
check_layout "$tmp/usr"

if ! DESTDIR="$tmp/stage" "$cmake" --install "$build" --prefix /opt/z > "$tmp/stage.log" 2>&1; then
  cat "$tmp/stage.log"; echo "FAIL: cmake --install with DESTDIR"; exit 1
fi
check_layout "$tmp/stage/opt/z"

# The installed programs work on their own.
installed=$tmp/usr
"$installed/bin/zscramble" --help > "$tmp/help" 2>&1 || fail "installed zscramble --help failed"
grep -q '^Usage: zscramble IN OUT' "$tmp/help" || fail "installed zscramble printed no usage"
work=$tmp/work
mkdir "$work"
cp "$installed/share/doc/zarn/examples/"*.* "$work/"
(cd "$work" && printf 'strutil.zsc\n' | "$installed/bin/zarn" > "$tmp/run.raw" 2>&1) || fail "installed zarn failed"
tail -n +3 "$tmp/run.raw" > "$tmp/run"
if ! cmp -s "$tmp/run" "$installed/share/doc/zarn/examples/expected/strutil.out"; then
  fail "the installed zarn ran strutil.zsc differently:"
  diff "$installed/share/doc/zarn/examples/expected/strutil.out" "$tmp/run"
fi

# The installed zsc runs the same example from the host's command line:
# the same output without the prompt's echo, and status 0.
(cd "$work" && "$installed/bin/zsc" strutil.zsc < /dev/null > "$tmp/zsc.out" 2>&1) || fail "installed zsc failed"
# The recorded session less its first two lines (an empty line, the typed
# command) and the last prompt ("\n>").
tail -n +3 "$installed/share/doc/zarn/examples/expected/strutil.out" | head -c -2 > "$tmp/zsc.want"
cmp -s "$tmp/zsc.want" "$tmp/zsc.out" || {
  fail "the installed zsc ran strutil.zsc differently:"; diff "$tmp/zsc.want" "$tmp/zsc.out"; }
"$installed/bin/zsc" --version | grep -q '^zsc ' || fail "installed zsc --version"

# The installed man pages format without warnings where groff is at hand
# (the build itself does not need it).
if command -v groff > /dev/null; then
  for page in zarn.1 zsc.1 zscramble.1; do
    warnings=$(groff -man -Tutf8 -ww -z "$installed/share/man/man1/$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
fi

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"; exit 1
fi
echo PASS
