#!/usr/bin/env bash
# The include order of the folders: a folder may include only itself and the
# folders listed for it. core/ is the bottom, platform/ sits on core/ alone,
# and the lexer on both; the interpreter folders above them use one another
# (the runner splits command lines with the shell's scanner and runs bodies
# with the statement loop). Only the entry programs sit above everything:
# those in shell/ and the DOS program's, platform/dos/DosMain.cpp.
set -u
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
declare -A allowed=(
  [core]="core"
  [platform]="core platform"
  [lexer]="core platform lexer"
  [runner]="core platform lexer runner language builtins shell"
  [language]="core platform lexer runner language builtins"
  [builtins]="core platform lexer runner language builtins shell"
  [shell]="core platform lexer runner language builtins shell"
)
status=0
for folder in "${!allowed[@]}"; do
  # A folder without sources would pass unchecked: a wrong top, or a folder
  # moved, fails instead.
  if ! compgen -G "$top/$folder/*.cpp" >/dev/null; then
    echo "FAIL: no sources in $top/$folder/"
    status=1
    continue
  fi
  while IFS= read -r line; do
    file=${line%%:*}
    [ "$file" = "$top/platform/dos/DosMain.cpp" ] && continue
    target=$(printf '%s' "$line" | sed -n 's/.*#include "\([a-z]*\)\/.*/\1/p')
    [ -n "$target" ] || continue
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) echo "FAIL: ${file#"$top"/} includes $target/ (allowed for $folder/: ${allowed[$folder]})"
         status=1 ;;
    esac
  done < <(grep -rH --include="*.h" --include="*.cpp" "^#include \"" "$top/$folder")
done
[ $status -eq 0 ] && echo PASS
exit $status
