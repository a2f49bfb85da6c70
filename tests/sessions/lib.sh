# lib.sh: helpers for session tests, sourced by tests/sessions/*.sh.
#
#   source "$(dirname "$0")/lib.sh"
#   session_begin "$1"         # zarn binary; makes and enters a fresh work folder
#   session 'line 1' 'line 2'  # runs zarn with those lines as its input
#   expect "what" <<'EOF'      # the exact output after the banner
#   ...
#   EOF
#   session_end                # exit status: 1 when any expectation failed
#
# In an expectation, <CR> stands for a carriage return (error reports end in
# ".\r\n") and <DIR> for the DOS form of the work folder, C:\tmp\tmp.XXXX.
# A last line <END> means that the output ends without a final line feed.
# zarn runs in stream mode (its output is a file), with standard error mixed
# in, under a time-out; it must exit with status 0 whatever it ran. When the
# array zarn_env holds NAME=value words, zarn gets exactly that environment;
# the words of the array zarn_args become zarn's own arguments.

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  echo "lib.sh holds helpers that the session tests source; it tests nothing itself"
  exit 0
fi

session_begin() {
  zarn=$(realpath "$1")
  work=$(realpath "$(mktemp -d)")
  results=$(mktemp -d)
  trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work" "$results"' EXIT
  cd "$work" || exit 1
  unset ZARN_DRIVES
  dos="C:$(printf '%s' "$work" | tr / '\\')"
  failures=0
  zarn_env=()
  zarn_args=()
}

# session LINE... : each argument is one line of input (a line feed is added
# after each). The environment of the call (VAR=x session ...) reaches zarn.
session() {
  local input=
  local line
  for line in "$@"; do input+="$line"$'\n'; done
  session_raw "$input"
}

# session_raw BYTES : the input exactly as given.
session_raw() {
  if [ ${#zarn_env[@]} -gt 0 ]; then
    printf '%s' "$1" | timeout 30 env -i "${zarn_env[@]}" "$zarn" "${zarn_args[@]}" > "$results/raw" 2>&1
  else
    printf '%s' "$1" | timeout 30 "$zarn" "${zarn_args[@]}" > "$results/raw" 2>&1
  fi
  status=$?
  # Everything after the two banner lines.
  tail -n +3 "$results/raw" > "$results/actual"
}

# expect WHAT < expectation : compares the last session's output byte for
# byte with the expectation on standard input.
expect() {
  local text
  text=$(cat; printf x)
  text=${text%x}
  [[ $text == *$'\n<END>\n' ]] && text=${text%$'\n<END>\n'}
  text=${text//<CR>/$'\r'}
  text=${text//<DIR>/"$dos"}
  printf '%s' "$text" > "$results/expected"
  if [ "$status" -ne 0 ]; then
    echo "FAIL $1: zarn exited with status $status"
    failures=$((failures + 1))
  fi
  if ! cmp -s "$results/expected" "$results/actual"; then
    echo "FAIL $1: output differs (< expected, > actual):"
    diff <(cat -A "$results/expected") <(cat -A "$results/actual")
    failures=$((failures + 1))
  fi
}

# banner_lines : the two lines session() leaves out, for a test of them.
banner_lines() { head -n 2 "$results/raw"; }

session_end() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures expectation(s) failed"
    exit 1
  fi
  exit 0
}
