# lib.sh: helpers for the zsc tests, sourced by tests/zsc/*.sh.
#
#   source "$(dirname "$0")/lib.sh"
#   zsc_begin "$1" "$2"      # zsc and zarn binaries; makes and enters a work folder
#   run CMD...               # runs CMD with stdin from /dev/null (or $input when set),
#                            # keeping $status, $out and $err
#   check NAME STATUS OUT ERR  # compares the last run with the expectations
#   skip WHY                 # a part that cannot run here
#   zsc_end                  # exit status: 1 when any expectation failed, else 77
#                            # (skipped) when a part was skipped
#
# <DIR> in an expectation stands for the DOS form of the work folder.

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  echo "lib.sh holds helpers that the zsc tests source; it tests nothing itself"
  exit 0
fi

zsc_begin() {
  zsc=$(realpath "$1")
  zarn=$(realpath "$2")
  work=$(realpath "$(mktemp -d)")
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
  unset ZARN_DRIVES ZARN_FAIL_ALLOC ZARN_MEM_BUDGET
  dos="C:$(printf '%s' "$work" | tr / '\\')"
  failures=0
  skipped_parts=
  input=
}

run() {
  if [ -n "$input" ]; then
    printf '%s' "$input" | timeout 20 "$@" > "$work/.out" 2> "$work/.err"
  else
    timeout 20 "$@" < /dev/null > "$work/.out" 2> "$work/.err"
  fi
  status=$?
  out=$(cat "$work/.out"; printf x)
  out=${out%x}
  err=$(cat "$work/.err"; printf x)
  err=${err%x}
}

check() {
  local name=$1 want_status=$2 want_out=${3//<DIR>/$dos} want_err=${4//<DIR>/$dos}
  if [ "$status" != "$want_status" ]; then
    echo "FAIL $name: status $status, expected $want_status"
    failures=$((failures + 1))
  fi
  if [ "$out" != "$want_out" ]; then
    echo "FAIL $name: standard output differs (< expected, > actual):"
    diff <(printf '%s' "$want_out" | cat -A) <(printf '%s' "$out" | cat -A)
    failures=$((failures + 1))
  fi
  if [ "$err" != "$want_err" ]; then
    echo "FAIL $name: standard error differs (< expected, > actual):"
    diff <(printf '%s' "$want_err" | cat -A) <(printf '%s' "$err" | cat -A)
    failures=$((failures + 1))
  fi
}

skip() {
  echo "SKIP $1"
  skipped_parts+="$1; "
}

zsc_end() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures expectation(s) failed"
    exit 1
  fi
  if [ -n "$skipped_parts" ]; then
    echo "SKIPPED in part: $skipped_parts"
    exit 77
  fi
  echo PASS
  exit 0
}
