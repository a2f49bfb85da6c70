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
# Tests that check the output in their own way use the smaller pieces:
#   run 'script.zsc' NAME=value  # one command line in a fresh zarn: out, err, rc
#   run_input "$bytes"           # the same with the input exactly as given
#   fail "what went wrong"       # counts a failed check
#   check_same what "$expected" "$actual"  # fails with a diff unless equal
#   expect_printed 'script.zsc a' "$expected" NAME=value  # run, then compare
#   what the command line printed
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

failures=0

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

# run_input BYTES [NAME=value...] : runs zarn on the input exactly as given,
# with the extra environment entries, under a time-out of $run_timeout
# seconds (30 unless set); sets out (standard output, trailing line feeds
# kept), err (standard error) and rc (the exit status, 124 on the time-out).
# With run_mixed set, standard error goes into out as it comes and err is
# empty.
run_input() {
  local input=$1
  shift
  local errors
  errors=$(mktemp)
  if [ -n "${run_mixed:-}" ]; then
    out=$(printf '%s' "$input" | env "$@" timeout "${run_timeout:-30}" "$zarn" 2>&1; echo "x$?")
  else
    out=$(printf '%s' "$input" | env "$@" timeout "${run_timeout:-30}" "$zarn" 2>"$errors"; echo "x$?")
  fi
  rc=${out##*x}
  out=${out%x*}
  err=$(cat "$errors")
  rm -f "$errors"
}

# run LINE [NAME=value...] : one command line (a line feed is added).
run() {
  local line=$1
  shift
  run_input "$line"$'\n' "$@"
}

# fail MESSAGE : one failed check, said on standard output; session_end
# turns any into exit status 1.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check_same WHAT EXPECTED ACTUAL : fails, showing the difference, unless
# the two texts are equal byte for byte.
check_same() {
  if [ "$2" != "$3" ]; then
    fail "$1: output differs (< expected, > actual):"
    diff <(printf '%s' "$2" | cat -A) <(printf '%s' "$3" | cat -A)
  fi
}

# command_output : sets printed to what the one command line of the last
# run printed: out without the banner, the prompt line with the command and
# the prompt at the end.
command_output() {
  printed=$(printf '%s' "$out" | tail -n +5; printf x)
  printed=${printed%x}
  printed=${printed%$'\n>'}
}

# expect_printed LINE EXPECTED [NAME=value...] : runs the command line
# (standard error mixed in) and compares what it printed with EXPECTED; the
# name of the check is the line up to ".zsc".
expect_printed() {
  local line=$1 expected=$2
  shift 2
  run_mixed=1 run "$line" "$@"
  command_output
  check_same "${line%%.zsc*}" "$expected" "$printed"
}

# expect_text WHAT EXPECTED : compares the last session's output byte for
# byte with EXPECTED, and wants exit status 0.
expect_text() {
  printf '%s' "$2" > "$results/expected"
  [ "$status" -eq 0 ] || fail "$1: zarn exited with status $status"
  if ! cmp -s "$results/expected" "$results/actual"; then
    fail "$1: output differs (< expected, > actual):"
    diff <(cat -A "$results/expected") <(cat -A "$results/actual")
  fi
}

# expect WHAT < expectation : the same with the expectation on standard
# input, written as the head of this file says.
expect() {
  local text
  text=$(cat; printf x)
  text=${text%x}
  [[ $text == *$'\n<END>\n' ]] && text=${text%$'\n<END>\n'}
  text=${text//<CR>/$'\r'}
  text=${text//<DIR>/"$dos"}
  expect_text "$1" "$text"
}

# banner_lines : the two lines session() leaves out, for a test of them.
banner_lines() { head -n 2 "$results/raw"; }

session_end() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  exit 0
}
